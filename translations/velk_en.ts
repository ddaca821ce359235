<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CatalogueFind</name>
    <message numerus="yes">
        <source>%Ln match(es)</source>
        <translation>
            <numerusform>%Ln match</numerusform>
            <numerusform>%Ln matches</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExistingFilesQuestion</name>
    <message numerus="yes">
        <source>%1 file(s) in %2 already exist(s) with other content.</source>
        <translation>
            <numerusform>%1 file in %2 already exists with other content.</numerusform>
            <numerusform>%1 files in %2 already exist with other content.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message numerus="yes">
        <source>interrupted: %L1 of %Ln design(s) were exported</source>
        <translation>
            <numerusform>interrupted: %L1 of %Ln design was exported</numerusform>
            <numerusform>interrupted: %L1 of %Ln designs were exported</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message numerus="yes">
        <source>%1 design(s)</source>
        <translation>
            <numerusform>%1 design</numerusform>
            <numerusform>%1 designs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportSummary</name>
    <message numerus="yes">
        <source>%1 design(s)</source>
        <translation>
            <numerusform>%1 design</numerusform>
            <numerusform>%1 designs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportWarning</name>
    <message numerus="yes">
        <source>The export was cancelled: %L1 of %Ln design(s) were exported.</source>
        <translation>
            <numerusform>The export was cancelled: %L1 of %Ln design was exported.</numerusform>
            <numerusform>The export was cancelled: %L1 of %Ln designs were exported.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProgressLine</name>
    <message numerus="yes">
        <source>Exporting: %L1 of %Ln design(s)</source>
        <translation>
            <numerusform>Exporting: %L1 of %Ln design</numerusform>
            <numerusform>Exporting: %L1 of %Ln designs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VELKView</name>
    <message numerus="yes">
        <source>%n group(s)</source>
        <translation>
            <numerusform>%n group</numerusform>
            <numerusform>%n groups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n subgroup(s)</source>
        <translation>
            <numerusform>%n subgroup</numerusform>
            <numerusform>%n subgroups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n design(s)</source>
        <translation>
            <numerusform>%n design</numerusform>
            <numerusform>%n designs</numerusform>
        </translation>
    </message>
</context>
</TS>
