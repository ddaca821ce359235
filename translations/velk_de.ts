<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>ArchiveChooser</name>
    <message>
        <source>Zip archive (*.zip)</source>
        <translation>Zip-Archiv (*.zip)</translation>
    </message>
    <message>
        <source>Tar archive (*.tar)</source>
        <translation>Tar-Archiv (*.tar)</translation>
    </message>
    <message>
        <source>Tar archive, gzip (*.tar.gz)</source>
        <translation>Tar-Archiv, gzip (*.tar.gz)</translation>
    </message>
    <message>
        <source>Tar archive, xz (*.tar.xz)</source>
        <translation>Tar-Archiv, xz (*.tar.xz)</translation>
    </message>
    <message>
        <source>Tar archive, Zstandard (*.tar.zst)</source>
        <translation>Tar-Archiv, Zstandard (*.tar.zst)</translation>
    </message>
    <message>
        <source>Export as Archive</source>
        <translation>Als Archiv exportieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
</context>
<context>
    <name>ArchiveCommand</name>
    <message>
        <source>%1 is not an archive&apos;s name: it ends in none of .tar, .tar.gz, .tar.xz, .tar.zst and .zip (or is - for a tar on standard output)</source>
        <translation>%1 ist kein Archivname: er endet auf keines von .tar, .tar.gz, .tar.xz, .tar.zst und .zip (und ist auch nicht - für ein Tar-Archiv in der Standardausgabe)</translation>
    </message>
    <message>
        <source>%1 is not in a folder that can be written</source>
        <translation>%1 liegt nicht in einem beschreibbaren Ordner</translation>
    </message>
    <message>
        <source>the design store changed while it was exported; designs read after the change are not in the archive. Export again.</source>
        <translation>der Entwurfsspeicher hat sich während des Exports geändert; nach der Änderung gelesene Entwürfe sind nicht im Archiv. Bitte erneut exportieren.</translation>
    </message>
    <message>
        <source>interrupted once %1 was complete</source>
        <translation>abgebrochen, als %1 bereits vollständig war</translation>
    </message>
    <message>
        <source>interrupted: the archive on standard output is cut short</source>
        <translation>abgebrochen: das Archiv in der Standardausgabe ist unvollständig</translation>
    </message>
    <message>
        <source>interrupted: no archive was written</source>
        <translation>abgebrochen: es wurde kein Archiv geschrieben</translation>
    </message>
</context>
<context>
    <name>ArchiveExportJob</name>
    <message>
        <source>not an archive&apos;s name: it ends in none of .tar, .tar.gz, .tar.xz, .tar.zst and .zip</source>
        <translation>kein Archivname: er endet auf keines von .tar, .tar.gz, .tar.xz, .tar.zst und .zip</translation>
    </message>
</context>
<context>
    <name>ArchiveWriter</name>
    <message>
        <source>the archive cannot be written</source>
        <translation>das Archiv kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>CatalogueActions</name>
    <message>
        <source>Export to…</source>
        <translation>Exportieren nach…</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Exportieren nach</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Export to &quot;%1&quot;</source>
        <translation>Exportieren nach „%1“</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Export as Archive…</source>
        <translation>Als Archiv exportieren…</translation>
    </message>
</context>
<context>
    <name>CatalogueFind</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>no match</source>
        <translation>kein Treffer</translation>
    </message>
    <message>
        <source>%L1 of %L2</source>
        <translation>%L1 von %L2</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation type="vanished">1 Treffer</translation>
    </message>
    <message>
        <source>%L1 matches</source>
        <translation type="vanished">%L1 Treffer</translation>
    </message>
    <message numerus="yes">
        <source>%Ln match(es)</source>
        <translation>
            <numerusform>%Ln Treffer</numerusform>
            <numerusform>%Ln Treffer</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesignConversions</name>
    <message>
        <source>an unexpected error</source>
        <translation>ein unerwarteter Fehler</translation>
    </message>
</context>
<context>
    <name>DirModel</name>
    <message>
        <source>is not a folder</source>
        <translation>ist kein Ordner</translation>
    </message>
    <message>
        <source>the dragged designs</source>
        <translation>die gezogenen Entwürfe</translation>
    </message>
    <message>
        <source>the drag does not say which design store they are from</source>
        <translation>der Ziehvorgang sagt nicht, aus welchem Entwurfsspeicher sie stammen</translation>
    </message>
</context>
<context>
    <name>ExistingFilesQuestion</name>
    <message>
        <source>VELK Extractor</source>
        <translation>VELK Extractor</translation>
    </message>
    <message>
        <source>1 file in %1 already exists with other content.</source>
        <translation type="vanished">1 Datei in %1 ist bereits mit anderem Inhalt vorhanden.</translation>
    </message>
    <message>
        <source>%1 files in %2 already exist with other content.</source>
        <translation type="vanished">%1 Dateien in %2 sind bereits mit anderem Inhalt vorhanden.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Keep Both</source>
        <translation>&amp;Beide behalten</translation>
    </message>
    <message>
        <source>&amp;Skip Them</source>
        <translation>&amp;Überspringen</translation>
    </message>
    <message numerus="yes">
        <source>%1 file(s) in %2 already exist(s) with other content.</source>
        <translation>
            <numerusform>%1 Datei in %2 ist bereits mit anderem Inhalt vorhanden.</numerusform>
            <numerusform>%1 Dateien in %2 sind bereits mit anderem Inhalt vorhanden.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>cannot write the listing to standard output: %1</source>
        <translation>die Liste kann nicht in die Standardausgabe geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Lists the designs of a design store, or exports them as .mlt files: each group and subgroup as a folder, each design as a file, as a drop in VELK Extractor&apos;s window writes them.

Commands:
  list [--json]               the catalogue, one item a line: Group, Group/Subgroup, Group/Subgroup/Design (&quot;\/&quot; is a slash in a name, &quot;\\&quot; a backslash)
  export --to FOLDER ITEM...  the items, given as list prints them, in that order
  export --to FOLDER --all    every group</source>
        <translation type="vanished">Listet die Entwürfe eines Entwurfsspeichers auf oder exportiert sie als .mlt-Dateien: jede Gruppe und Untergruppe als Ordner, jeden Entwurf als Datei, so wie ein Ablegen im Fenster von VELK Extractor sie schreibt.

Befehle:
  list [--json]               der Katalog, ein Eintrag je Zeile: Gruppe, Gruppe/Untergruppe, Gruppe/Untergruppe/Entwurf („\/“ ist ein Schrägstrich in einem Namen, „\\“ ein umgekehrter Schrägstrich)
  export --to FOLDER ITEM...  die Einträge, so angegeben, wie list sie ausgibt, in dieser Reihenfolge
  export --to FOLDER --all    alle Gruppen</translation>
    </message>
    <message>
        <source>The folder that holds designs.idx and designs.bin (default: the folder in VELK_STORE, else the store the window opened last, else save/ beside the program).</source>
        <translation>Der Ordner mit designs.idx und designs.bin (Vorgabe: der Ordner in VELK_STORE, sonst der zuletzt im Fenster geöffnete Speicher, sonst save/ neben dem Programm).</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>list: one JSON document.</source>
        <translation type="vanished">list: ein einziges JSON-Dokument.</translation>
    </message>
    <message>
        <source>export: the folder to export into.</source>
        <translation type="vanished">export: der Ordner, in den exportiert wird.</translation>
    </message>
    <message>
        <source>export: every group.</source>
        <translation>export: alle Gruppen.</translation>
    </message>
    <message>
        <source>export: no progress, only errors.</source>
        <translation>export: kein Fortschritt, nur Fehler.</translation>
    </message>
    <message>
        <source>list or export</source>
        <translation>list oder export</translation>
    </message>
    <message>
        <source>export: the items to export</source>
        <translation>export: die zu exportierenden Einträge</translation>
    </message>
    <message>
        <source>[ITEM...]</source>
        <translation>[ITEM...]</translation>
    </message>
    <message>
        <source>usage: velk-export [--store FOLDER] list [--json] | export --to FOLDER (ITEM... | --all); see --help</source>
        <translation type="vanished">Aufruf: velk-export [--store FOLDER] list [--json] | export --to FOLDER (ITEM... | --all); siehe --help</translation>
    </message>
    <message>
        <source>cannot read the design index %1</source>
        <translation>der Entwurfsindex %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>cannot read the design store in %1: %2</source>
        <translation>der Entwurfsspeicher in %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder that can be written</source>
        <translation type="vanished">%1 ist kein beschreibbarer Ordner</translation>
    </message>
    <message>
        <source>no such item in the catalogue: %1</source>
        <translation type="vanished">kein solcher Eintrag im Katalog: %1</translation>
    </message>
    <message>
        <source>the design store in %1 changed while it was exported; designs read after the change were not written. Export again.</source>
        <translation>der Entwurfsspeicher in %1 hat sich während des Exports geändert; nach der Änderung gelesene Entwürfe wurden nicht geschrieben. Bitte erneut exportieren.</translation>
    </message>
    <message>
        <source>Lists the designs of a design store, or exports them as .mlt files: each group and subgroup as a folder, each design as a file, as a drop in VELK Extractor&apos;s window writes them.

Commands:
  list [--json | --null]      the catalogue, one item a line: Group, Group/Subgroup, Group/Subgroup/Design (&quot;\/&quot; is a slash in a name, &quot;\\&quot; a backslash, &quot;\n&quot;, &quot;\t&quot;, &quot;\r&quot;, &quot;\e&quot; and &quot;\xHH&quot; control characters)
  export --to FOLDER ITEM...  the items, given as list prints them, in that order (with --items-from, those of a file too); FOLDER is made where it is missing
  export --to FOLDER --all    every group</source>
        <translation>Listet die Entwürfe eines Entwurfsspeichers auf oder exportiert sie als .mlt-Dateien: jede Gruppe und Untergruppe als Ordner, jeden Entwurf als Datei, so wie ein Ablegen im Fenster von VELK Extractor sie schreibt.

Befehle:
  list [--json | --null]      der Katalog, ein Eintrag je Zeile: Gruppe, Gruppe/Untergruppe, Gruppe/Untergruppe/Entwurf („\/“ ist ein Schrägstrich in einem Namen, „\\“ ein umgekehrter Schrägstrich, „\n“, „\t“, „\r“, „\e“ und „\xHH“ Steuerzeichen)
  export --to FOLDER ITEM...  die Einträge, so angegeben, wie list sie ausgibt, in dieser Reihenfolge (mit --items-from auch die einer Datei); FOLDER wird angelegt, falls er fehlt
  export --to FOLDER --all    alle Gruppen</translation>
    </message>
    <message>
        <source>list: one JSON document, each item with its &quot;path&quot;.</source>
        <translation>list: ein einziges JSON-Dokument, jeder Eintrag mit seinem „path“.</translation>
    </message>
    <message>
        <source>list: raw paths, each ended by a NUL byte; --items-from: items separated by NUL bytes.</source>
        <translation>list: rohe Pfade, jeder mit einem NUL-Byte abgeschlossen; --items-from: Einträge durch NUL-Bytes getrennt.</translation>
    </message>
    <message>
        <source>export: the folder to export into, made with its parents where it is missing.</source>
        <translation>export: der Ordner, in den exportiert wird; fehlt er, wird er samt seinen übergeordneten Ordnern angelegt.</translation>
    </message>
    <message>
        <source>export: the items in FILE, one a line as list prints them (&quot;-&quot;: standard input).</source>
        <translation>export: die Einträge in FILE, einer je Zeile, so wie list sie ausgibt („-“: Standardeingabe).</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>export: items may hold *, ? and [...] within a name (\*, \? and \[ stand for themselves).</source>
        <translation>export: Einträge dürfen innerhalb eines Namens *, ? und [...] enthalten (\*, \? und \[ stehen für sich selbst).</translation>
    </message>
    <message>
        <source>export: each file&apos;s path on standard output once it is written, and every failure.</source>
        <translation>export: der Pfad jeder Datei in der Standardausgabe, sobald sie geschrieben ist, und jeder Fehler.</translation>
    </message>
    <message>
        <source>-v is --version, which takes no command; --verbose prints each file&apos;s path</source>
        <translation>-v ist --version, das keinen Befehl annimmt; --verbose gibt den Pfad jeder Datei aus</translation>
    </message>
    <message>
        <source>usage: velk-export [--store FOLDER] list [--json | --null] | export --to FOLDER (ITEM... | --items-from FILE | --all); see --help</source>
        <translation type="vanished">Aufruf: velk-export [--store FOLDER] list [--json | --null] | export --to FOLDER (ITEM... | --items-from FILE | --all); siehe --help</translation>
    </message>
    <message>
        <source>%1 is not a folder that can be written%2</source>
        <translation>%1 ist kein beschreibbarer Ordner%2</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>übersprungen: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>export: what becomes of a file that is there already with other content: replace (the default), skip (left as it is), keep (the new one numbered, as a second design of its name is) or error (left, and the design fails).</source>
        <translation>export: was mit einer Datei geschieht, die bereits mit anderem Inhalt vorhanden ist: replace (ersetzen; die Vorgabe), skip (sie bleibt, wie sie ist), keep (die neue wird nummeriert, wie ein zweiter Entwurf desselben Namens) oder error (sie bleibt, und der Entwurf schlägt fehl).</translation>
    </message>
    <message>
        <source>CHOICE</source>
        <translation>CHOICE</translation>
    </message>
    <message>
        <source>export: write nothing; print the path of every folder and file the export would make, in the order it would make them.</source>
        <translation>export: nichts schreiben; den Pfad jedes Ordners und jeder Datei ausgeben, die der Export anlegen würde, in der Reihenfolge, in der er sie anlegen würde.</translation>
    </message>
    <message>
        <source>export: into this archive instead of --to (.tar, .tar.gz, .tar.xz, .tar.zst, .zip; - for a tar on standard output).</source>
        <translation>export: in dieses Archiv statt nach --to (.tar, .tar.gz, .tar.xz, .tar.zst, .zip; - für ein Tar-Archiv in der Standardausgabe).</translation>
    </message>
    <message>
        <source>--existing takes replace, skip, keep or error, not %1</source>
        <translation>--existing nimmt replace, skip, keep oder error an, nicht %1</translation>
    </message>
    <message>
        <source>usage: velk-export [--store FOLDER] list [--json | --null] | export (--to FOLDER | --archive FILE) (ITEM... | --items-from FILE | --all); see --help</source>
        <translation>Aufruf: velk-export [--store FOLDER] list [--json | --null] | export (--to FOLDER | --archive FILE) (ITEM... | --items-from FILE | --all); siehe --help</translation>
    </message>
    <message numerus="yes">
        <source>interrupted: %L1 of %Ln design(s) were exported</source>
        <translation>
            <numerusform>abgebrochen: %L1 von %Ln Entwurf exportiert</numerusform>
            <numerusform>abgebrochen: %L1 von %Ln Entwürfen exportiert</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message>
        <source>%1 design</source>
        <translation type="vanished">%1 Entwurf</translation>
    </message>
    <message>
        <source>%1 designs</source>
        <translation type="vanished">%1 Entwürfe</translation>
    </message>
    <message>
        <source>Export cancelled: %1 of %2 exported</source>
        <translation>Export abgebrochen: %1 exportiert (geplant: %2)</translation>
    </message>
    <message>
        <source>Exported %1 to %2</source>
        <translation>%1 nach %2 exportiert</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message numerus="yes">
        <source>%1 design(s)</source>
        <translation>
            <numerusform>%1 Entwurf</numerusform>
            <numerusform>%1 Entwürfe</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportPlan</name>
    <message>
        <source>(damaged drag data)</source>
        <translation>(beschädigte Ziehdaten)</translation>
    </message>
    <message>
        <source>the drag data is cut short</source>
        <translation>die Ziehdaten sind unvollständig</translation>
    </message>
</context>
<context>
    <name>ExportProgress</name>
    <message>
        <source>Exporting designs…</source>
        <translation>Entwürfe werden exportiert…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>VELK Extractor</source>
        <translation>VELK Extractor</translation>
    </message>
    <message>
        <source>Exporting designs: %L1 of %L2</source>
        <translation>Entwürfe werden exportiert: %L1 von %L2</translation>
    </message>
</context>
<context>
    <name>ExportReport</name>
    <message>
        <source>%L1 items: %2</source>
        <translation>%L1 Einträge: %2</translation>
    </message>
</context>
<context>
    <name>ExportRunner</name>
    <message>
        <source>VELK Extractor</source>
        <translation>VELK Extractor</translation>
    </message>
</context>
<context>
    <name>ExportSummary</name>
    <message>
        <source>Exported %1 (%2) to %3 in %4 s</source>
        <translation>%1 (%2) in %4 s nach %3 exportiert</translation>
    </message>
    <message>
        <source>1 design</source>
        <translation type="vanished">1 Entwurf</translation>
    </message>
    <message>
        <source>%1 designs</source>
        <translation type="vanished">%1 Entwürfe</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 übersprungen</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message numerus="yes">
        <source>%1 design(s)</source>
        <translation>
            <numerusform>%1 Entwurf</numerusform>
            <numerusform>%1 Entwürfe</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportWarning</name>
    <message>
        <source>The design store changed since it was read; the catalogue has been reloaded. Drag the designs again.</source>
        <translation>Der Entwurfsspeicher hat sich seit dem Lesen geändert; der Katalog wurde neu geladen. Bitte die Entwürfe erneut ziehen.</translation>
    </message>
    <message>
        <source>Could not export this item:</source>
        <translation>Dieser Eintrag konnte nicht exportiert werden:</translation>
    </message>
    <message>
        <source>Could not export these %L1 items:</source>
        <translation>Diese %L1 Einträge konnten nicht exportiert werden:</translation>
    </message>
    <message>
        <source>(unnamed)</source>
        <translation>(ohne Namen)</translation>
    </message>
    <message>
        <source>and %L1 more.</source>
        <translation>und %L1 weitere.</translation>
    </message>
    <message>
        <source>VELK Extractor</source>
        <translation>VELK Extractor</translation>
    </message>
    <message numerus="yes">
        <source>The export was cancelled: %L1 of %Ln design(s) were exported.</source>
        <translation>
            <numerusform>Der Export wurde abgebrochen: %L1 von %Ln Entwurf exportiert.</numerusform>
            <numerusform>Der Export wurde abgebrochen: %L1 von %Ln Entwürfen exportiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportWriter</name>
    <message>
        <source>an unexpected error</source>
        <translation>ein unerwarteter Fehler</translation>
    </message>
    <message>
        <source>the design store changed during the export</source>
        <translation>der Entwurfsspeicher hat sich während des Exports geändert</translation>
    </message>
    <message>
        <source>the design&apos;s records are cut short in designs.bin</source>
        <translation>die Datensätze des Entwurfs sind in designs.bin unvollständig</translation>
    </message>
    <message>
        <source>the store&apos;s data file cannot be read</source>
        <translation>die Datendatei des Speichers kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>exists</source>
        <translation>existiert bereits</translation>
    </message>
</context>
<context>
    <name>FailureDigest</name>
    <message>
        <source>… and %1 more: %2</source>
        <translation>… und %1 weitere: %2</translation>
    </message>
</context>
<context>
    <name>FolderActions</name>
    <message>
        <source>New Folder…</source>
        <translation>Neuer Ordner…</translation>
    </message>
    <message>
        <source>Open in File Manager</source>
        <translation>In der Dateiverwaltung öffnen</translation>
    </message>
    <message>
        <source>There is no folder to make it in.</source>
        <translation>Es gibt keinen Ordner, in dem er angelegt werden könnte.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a folder.</source>
        <translation>„%1“ kann nicht der Name eines Ordners sein.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already there.</source>
        <translation>„%1“ gibt es bereits.</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Name of the new folder in %1:</source>
        <translation>Name des neuen Ordners in %1:</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
</context>
<context>
    <name>FolderOpening</name>
    <message>
        <source>is a symbolic link</source>
        <translation>ist eine symbolische Verknüpfung</translation>
    </message>
</context>
<context>
    <name>ItemList</name>
    <message>
        <source>cannot read the items in %1: %2</source>
        <translation>die Einträge in %1 können nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>ItemSelection</name>
    <message>
        <source>no such item in the catalogue: %1</source>
        <translation>kein solcher Eintrag im Katalog: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open a Design Store…</source>
        <translation>Entwurfsspeicher öffnen…</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Designs: no store open</source>
        <translation>Entwürfe: kein Speicher geöffnet</translation>
    </message>
    <message>
        <source>Designs in %1</source>
        <translation>Entwürfe in %1</translation>
    </message>
    <message>
        <source>The designs of the store by group and subgroup. Drag them onto a folder, or press Ctrl+E, to export them; Ctrl+O opens another store.</source>
        <translation>Die Entwürfe des Speichers nach Gruppe und Untergruppe. Zum Exportieren auf einen Ordner ziehen oder Strg+E drücken; Strg+O öffnet einen anderen Speicher.</translation>
    </message>
    <message>
        <source>Folders to export into</source>
        <translation>Ordner, in die exportiert wird</translation>
    </message>
    <message>
        <source>The folders of this computer. Designs dropped on a folder are exported into it.</source>
        <translation>Die Ordner dieses Rechners. Auf einem Ordner abgelegte Entwürfe werden in ihn exportiert.</translation>
    </message>
    <message>
        <source>No stores opened yet</source>
        <translation>Noch keine Speicher geöffnet</translation>
    </message>
</context>
<context>
    <name>ProgressLine</name>
    <message numerus="yes">
        <source>Exporting: %L1 of %Ln design(s)</source>
        <translation>
            <numerusform>Export: %L1 von %Ln Entwurf</numerusform>
            <numerusform>Export: %L1 von %Ln Entwürfen</numerusform>
        </translation>
    </message>
    <message>
        <source>Exporting: planning…</source>
        <translation>Export: wird geplant…</translation>
    </message>
</context>
<context>
    <name>StoreArgument</name>
    <message>
        <source>Exports designs of a design store as .mlt files.</source>
        <translation>Exportiert Entwürfe eines Entwurfsspeichers als .mlt-Dateien.</translation>
    </message>
    <message>
        <source>The store&apos;s folder, or its designs.idx or designs.bin (default: save/ beside the program, else the store opened last).</source>
        <translation>Der Ordner des Speichers oder seine designs.idx oder designs.bin (Vorgabe: save/ neben dem Programm, sonst der zuletzt geöffnete Speicher).</translation>
    </message>
    <message>
        <source>No readable design index at %1</source>
        <translation>Kein lesbarer Entwurfsindex unter %1</translation>
    </message>
</context>
<context>
    <name>StoreChooser</name>
    <message>
        <source>Open a design store: a folder holding designs.idx and designs.bin</source>
        <translation>Entwurfsspeicher öffnen: ein Ordner mit designs.idx und designs.bin</translation>
    </message>
    <message>
        <source>A store&apos;s folder, or its designs.idx or designs.bin (%1)</source>
        <translation>Ordner eines Speichers oder seine designs.idx oder designs.bin (%1)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>This holds no design store that can be read.</source>
        <translation>Hier liegt kein lesbarer Entwurfsspeicher.</translation>
    </message>
</context>
<context>
    <name>StoreFile</name>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>eine benannte Pipe</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>it is %1, not a file</source>
        <translation>es ist %1, keine Datei</translation>
    </message>
</context>
<context>
    <name>StoreSearch</name>
    <message>
        <source>no design store found: name one with --store FOLDER or in the environment variable VELK_STORE, open one in the VELK Extractor window, or put one in %1</source>
        <translation>kein Entwurfsspeicher gefunden: einen mit --store FOLDER oder in der Umgebungsvariablen VELK_STORE angeben, einen im Fenster von VELK Extractor öffnen oder einen in %1 ablegen</translation>
    </message>
</context>
<context>
    <name>VELKView</name>
    <message>
        <source>No design store is open. Press Ctrl+O to open one, or drop a store&apos;s folder here.</source>
        <translation>Kein Entwurfsspeicher ist geöffnet. Strg+O drücken, um einen zu öffnen, oder den Ordner eines Speichers hier ablegen.</translation>
    </message>
    <message>
        <source>Designs</source>
        <translation>Entwürfe</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 und %2 weitere</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation type="vanished">1 Gruppe</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation type="vanished">%1 Gruppen</translation>
    </message>
    <message>
        <source>1 subgroup</source>
        <translation type="vanished">1 Untergruppe</translation>
    </message>
    <message>
        <source>%1 subgroups</source>
        <translation type="vanished">%1 Untergruppen</translation>
    </message>
    <message>
        <source>1 design</source>
        <translation type="vanished">1 Entwurf</translation>
    </message>
    <message>
        <source>%1 designs</source>
        <translation type="vanished">%1 Entwürfe</translation>
    </message>
    <message numerus="yes">
        <source>%n group(s)</source>
        <translation>
            <numerusform>%n Gruppe</numerusform>
            <numerusform>%n Gruppen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n subgroup(s)</source>
        <translation>
            <numerusform>%n Untergruppe</numerusform>
            <numerusform>%n Untergruppen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n design(s)</source>
        <translation>
            <numerusform>%n Entwurf</numerusform>
            <numerusform>%n Entwürfe</numerusform>
        </translation>
    </message>
</context>
</TS>
