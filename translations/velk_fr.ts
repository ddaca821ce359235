<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>ArchiveChooser</name>
    <message>
        <source>Zip archive (*.zip)</source>
        <translation>Archive zip (*.zip)</translation>
    </message>
    <message>
        <source>Tar archive (*.tar)</source>
        <translation>Archive tar (*.tar)</translation>
    </message>
    <message>
        <source>Tar archive, gzip (*.tar.gz)</source>
        <translation>Archive tar, gzip (*.tar.gz)</translation>
    </message>
    <message>
        <source>Tar archive, xz (*.tar.xz)</source>
        <translation>Archive tar, xz (*.tar.xz)</translation>
    </message>
    <message>
        <source>Tar archive, Zstandard (*.tar.zst)</source>
        <translation>Archive tar, Zstandard (*.tar.zst)</translation>
    </message>
    <message>
        <source>Export as Archive</source>
        <translation>Exporter en archive</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
</context>
<context>
    <name>ArchiveCommand</name>
    <message>
        <source>%1 is not an archive&apos;s name: it ends in none of .tar, .tar.gz, .tar.xz, .tar.zst and .zip (or is - for a tar on standard output)</source>
        <translation>%1 n’est pas un nom d’archive : il ne se termine par aucun de .tar, .tar.gz, .tar.xz, .tar.zst et .zip (et n’est pas non plus - pour une archive tar sur la sortie standard)</translation>
    </message>
    <message>
        <source>%1 is not in a folder that can be written</source>
        <translation>%1 n’est pas dans un dossier où l’on peut écrire</translation>
    </message>
    <message>
        <source>the design store changed while it was exported; designs read after the change are not in the archive. Export again.</source>
        <translation>le magasin de modèles a changé pendant l’export ; les modèles lus après le changement ne sont pas dans l’archive. Exportez à nouveau.</translation>
    </message>
    <message>
        <source>interrupted once %1 was complete</source>
        <translation>interrompu alors que %1 était déjà complet</translation>
    </message>
    <message>
        <source>interrupted: the archive on standard output is cut short</source>
        <translation>interrompu : l’archive sur la sortie standard est tronquée</translation>
    </message>
    <message>
        <source>interrupted: no archive was written</source>
        <translation>interrompu : aucune archive n’a été écrite</translation>
    </message>
</context>
<context>
    <name>ArchiveExportJob</name>
    <message>
        <source>not an archive&apos;s name: it ends in none of .tar, .tar.gz, .tar.xz, .tar.zst and .zip</source>
        <translation>pas un nom d’archive : il ne se termine par aucun de .tar, .tar.gz, .tar.xz, .tar.zst et .zip</translation>
    </message>
</context>
<context>
    <name>ArchiveWriter</name>
    <message>
        <source>the archive cannot be written</source>
        <translation>l’archive ne peut pas être écrite</translation>
    </message>
</context>
<context>
    <name>CatalogueActions</name>
    <message>
        <source>Export to…</source>
        <translation>Exporter vers…</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Exporter vers</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Export to &quot;%1&quot;</source>
        <translation>Exporter vers « %1 »</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Export as Archive…</source>
        <translation>Exporter en archive…</translation>
    </message>
</context>
<context>
    <name>CatalogueFind</name>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>no match</source>
        <translation>aucun résultat</translation>
    </message>
    <message>
        <source>%L1 of %L2</source>
        <translation>%L1 sur %L2</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation type="vanished">1 résultat</translation>
    </message>
    <message>
        <source>%L1 matches</source>
        <translation type="vanished">%L1 résultats</translation>
    </message>
    <message numerus="yes">
        <source>%Ln match(es)</source>
        <translation>
            <numerusform>%Ln résultat</numerusform>
            <numerusform>%Ln résultats</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesignConversions</name>
    <message>
        <source>an unexpected error</source>
        <translation>une erreur inattendue</translation>
    </message>
</context>
<context>
    <name>DirModel</name>
    <message>
        <source>is not a folder</source>
        <translation>n’est pas un dossier</translation>
    </message>
    <message>
        <source>the dragged designs</source>
        <translation>les modèles glissés</translation>
    </message>
    <message>
        <source>the drag does not say which design store they are from</source>
        <translation>le glisser ne dit pas de quel magasin de modèles ils viennent</translation>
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
        <translation type="vanished">1 fichier de %1 existe déjà avec un autre contenu.</translation>
    </message>
    <message>
        <source>%1 files in %2 already exist with other content.</source>
        <translation type="vanished">%1 fichiers de %2 existent déjà avec un autre contenu.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>et %1 de plus</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Remplacer</translation>
    </message>
    <message>
        <source>&amp;Keep Both</source>
        <translation>&amp;Garder les deux</translation>
    </message>
    <message>
        <source>&amp;Skip Them</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message numerus="yes">
        <source>%1 file(s) in %2 already exist(s) with other content.</source>
        <translation>
            <numerusform>%1 fichier de %2 existe déjà avec un autre contenu.</numerusform>
            <numerusform>%1 fichiers de %2 existent déjà avec un autre contenu.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>cannot write the listing to standard output: %1</source>
        <translation>impossible d’écrire la liste sur la sortie standard : %1</translation>
    </message>
    <message>
        <source>Lists the designs of a design store, or exports them as .mlt files: each group and subgroup as a folder, each design as a file, as a drop in VELK Extractor&apos;s window writes them.

Commands:
  list [--json]               the catalogue, one item a line: Group, Group/Subgroup, Group/Subgroup/Design (&quot;\/&quot; is a slash in a name, &quot;\\&quot; a backslash)
  export --to FOLDER ITEM...  the items, given as list prints them, in that order
  export --to FOLDER --all    every group</source>
        <translation type="vanished">Liste les modèles d’un magasin de modèles, ou les exporte en fichiers .mlt : chaque groupe et sous-groupe en dossier, chaque modèle en fichier, comme les écrit un dépôt dans la fenêtre de VELK Extractor.

Commandes :
  list [--json]               le catalogue, une entrée par ligne : Groupe, Groupe/Sous-groupe, Groupe/Sous-groupe/Modèle (« \/ » est une barre oblique dans un nom, « \\ » une barre oblique inverse)
  export --to FOLDER ITEM...  les entrées, données comme list les affiche, dans cet ordre
  export --to FOLDER --all    tous les groupes</translation>
    </message>
    <message>
        <source>The folder that holds designs.idx and designs.bin (default: the folder in VELK_STORE, else the store the window opened last, else save/ beside the program).</source>
        <translation>Le dossier qui contient designs.idx et designs.bin (par défaut : le dossier de VELK_STORE, sinon le magasin ouvert en dernier dans la fenêtre, sinon save/ à côté du programme).</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>list: one JSON document.</source>
        <translation type="vanished">list : un seul document JSON.</translation>
    </message>
    <message>
        <source>export: the folder to export into.</source>
        <translation type="vanished">export : le dossier où exporter.</translation>
    </message>
    <message>
        <source>export: every group.</source>
        <translation>export : tous les groupes.</translation>
    </message>
    <message>
        <source>export: no progress, only errors.</source>
        <translation>export : pas de progression, seulement les erreurs.</translation>
    </message>
    <message>
        <source>list or export</source>
        <translation>list ou export</translation>
    </message>
    <message>
        <source>export: the items to export</source>
        <translation>export : les entrées à exporter</translation>
    </message>
    <message>
        <source>[ITEM...]</source>
        <translation>[ITEM...]</translation>
    </message>
    <message>
        <source>usage: velk-export [--store FOLDER] list [--json] | export --to FOLDER (ITEM... | --all); see --help</source>
        <translation type="vanished">usage : velk-export [--store FOLDER] list [--json] | export --to FOLDER (ITEM... | --all) ; voir --help</translation>
    </message>
    <message>
        <source>cannot read the design index %1</source>
        <translation>impossible de lire l’index de modèles %1</translation>
    </message>
    <message>
        <source>cannot read the design store in %1: %2</source>
        <translation>impossible de lire le magasin de modèles de %1 : %2</translation>
    </message>
    <message>
        <source>%1 is not a folder that can be written</source>
        <translation type="vanished">%1 n’est pas un dossier où l’on peut écrire</translation>
    </message>
    <message>
        <source>no such item in the catalogue: %1</source>
        <translation type="vanished">pas d’entrée de ce nom dans le catalogue : %1</translation>
    </message>
    <message>
        <source>the design store in %1 changed while it was exported; designs read after the change were not written. Export again.</source>
        <translation>le magasin de modèles de %1 a changé pendant l’export ; les modèles lus après le changement n’ont pas été écrits. Exportez à nouveau.</translation>
    </message>
    <message>
        <source>Lists the designs of a design store, or exports them as .mlt files: each group and subgroup as a folder, each design as a file, as a drop in VELK Extractor&apos;s window writes them.

Commands:
  list [--json | --null]      the catalogue, one item a line: Group, Group/Subgroup, Group/Subgroup/Design (&quot;\/&quot; is a slash in a name, &quot;\\&quot; a backslash, &quot;\n&quot;, &quot;\t&quot;, &quot;\r&quot;, &quot;\e&quot; and &quot;\xHH&quot; control characters)
  export --to FOLDER ITEM...  the items, given as list prints them, in that order (with --items-from, those of a file too); FOLDER is made where it is missing
  export --to FOLDER --all    every group</source>
        <translation>Liste les modèles d’un magasin de modèles, ou les exporte en fichiers .mlt : chaque groupe et sous-groupe en dossier, chaque modèle en fichier, comme les écrit un dépôt dans la fenêtre de VELK Extractor.

Commandes :
  list [--json | --null]      le catalogue, une entrée par ligne : Groupe, Groupe/Sous-groupe, Groupe/Sous-groupe/Modèle (« \/ » est une barre oblique dans un nom, « \\ » une barre oblique inverse, « \n », « \t », « \r », « \e » et « \xHH » des caractères de contrôle)
  export --to FOLDER ITEM...  les entrées, données comme list les affiche, dans cet ordre (avec --items-from, aussi celles d’un fichier) ; FOLDER est créé s’il manque
  export --to FOLDER --all    tous les groupes</translation>
    </message>
    <message>
        <source>list: one JSON document, each item with its &quot;path&quot;.</source>
        <translation>list : un seul document JSON, avec le « path » de chaque entrée.</translation>
    </message>
    <message>
        <source>list: raw paths, each ended by a NUL byte; --items-from: items separated by NUL bytes.</source>
        <translation>list : chemins bruts, chacun terminé par un octet NUL ; --items-from : entrées séparées par des octets NUL.</translation>
    </message>
    <message>
        <source>export: the folder to export into, made with its parents where it is missing.</source>
        <translation>export : le dossier où exporter, créé avec ses dossiers parents s’il manque.</translation>
    </message>
    <message>
        <source>export: the items in FILE, one a line as list prints them (&quot;-&quot;: standard input).</source>
        <translation>export : les entrées de FILE, une par ligne, comme list les affiche (« - » : entrée standard).</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>export: items may hold *, ? and [...] within a name (\*, \? and \[ stand for themselves).</source>
        <translation>export : les entrées peuvent contenir *, ? et [...] dans un nom (\*, \? et \[ désignent ces caractères eux-mêmes).</translation>
    </message>
    <message>
        <source>export: each file&apos;s path on standard output once it is written, and every failure.</source>
        <translation>export : le chemin de chaque fichier sur la sortie standard une fois qu’il est écrit, et chaque échec.</translation>
    </message>
    <message>
        <source>-v is --version, which takes no command; --verbose prints each file&apos;s path</source>
        <translation>-v est --version, qui ne prend pas de commande ; --verbose affiche le chemin de chaque fichier</translation>
    </message>
    <message>
        <source>usage: velk-export [--store FOLDER] list [--json | --null] | export --to FOLDER (ITEM... | --items-from FILE | --all); see --help</source>
        <translation type="vanished">usage : velk-export [--store FOLDER] list [--json | --null] | export --to FOLDER (ITEM... | --items-from FILE | --all) ; voir --help</translation>
    </message>
    <message>
        <source>%1 is not a folder that can be written%2</source>
        <translation>%1 n’est pas un dossier où l’on peut écrire%2</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>ignoré : %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>export: what becomes of a file that is there already with other content: replace (the default), skip (left as it is), keep (the new one numbered, as a second design of its name is) or error (left, and the design fails).</source>
        <translation>export : ce que devient un fichier déjà présent avec un autre contenu : replace (il est remplacé ; par défaut), skip (il reste tel quel), keep (le nouveau est numéroté, comme l’est un second modèle du même nom) ou error (il reste, et le modèle échoue).</translation>
    </message>
    <message>
        <source>CHOICE</source>
        <translation>CHOICE</translation>
    </message>
    <message>
        <source>export: write nothing; print the path of every folder and file the export would make, in the order it would make them.</source>
        <translation>export : ne rien écrire ; afficher le chemin de chaque dossier et de chaque fichier que l’export créerait, dans l’ordre où il les créerait.</translation>
    </message>
    <message>
        <source>export: into this archive instead of --to (.tar, .tar.gz, .tar.xz, .tar.zst, .zip; - for a tar on standard output).</source>
        <translation>export : dans cette archive au lieu de --to (.tar, .tar.gz, .tar.xz, .tar.zst, .zip ; - pour une archive tar sur la sortie standard).</translation>
    </message>
    <message>
        <source>--existing takes replace, skip, keep or error, not %1</source>
        <translation>--existing prend replace, skip, keep ou error, pas %1</translation>
    </message>
    <message>
        <source>usage: velk-export [--store FOLDER] list [--json | --null] | export (--to FOLDER | --archive FILE) (ITEM... | --items-from FILE | --all); see --help</source>
        <translation>usage : velk-export [--store FOLDER] list [--json | --null] | export (--to FOLDER | --archive FILE) (ITEM... | --items-from FILE | --all) ; voir --help</translation>
    </message>
    <message numerus="yes">
        <source>interrupted: %L1 of %Ln design(s) were exported</source>
        <translation>
            <numerusform>interrompu : %L1 sur %Ln modèle exporté</numerusform>
            <numerusform>interrompu : %L1 sur %Ln modèles exportés</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message>
        <source>%1 design</source>
        <translation type="vanished">%1 modèle</translation>
    </message>
    <message>
        <source>%1 designs</source>
        <translation type="vanished">%1 modèles</translation>
    </message>
    <message>
        <source>Export cancelled: %1 of %2 exported</source>
        <translation>Export annulé : %1 exporté(s) sur %2</translation>
    </message>
    <message>
        <source>Exported %1 to %2</source>
        <translation>Export de %1 vers %2 terminé</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
    <message numerus="yes">
        <source>%1 design(s)</source>
        <translation>
            <numerusform>%1 modèle</numerusform>
            <numerusform>%1 modèles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportPlan</name>
    <message>
        <source>(damaged drag data)</source>
        <translation>(données de glisser endommagées)</translation>
    </message>
    <message>
        <source>the drag data is cut short</source>
        <translation>les données du glisser sont tronquées</translation>
    </message>
</context>
<context>
    <name>ExportProgress</name>
    <message>
        <source>Exporting designs…</source>
        <translation>Export des modèles…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>VELK Extractor</source>
        <translation>VELK Extractor</translation>
    </message>
    <message>
        <source>Exporting designs: %L1 of %L2</source>
        <translation>Export des modèles : %L1 sur %L2</translation>
    </message>
</context>
<context>
    <name>ExportReport</name>
    <message>
        <source>%L1 items: %2</source>
        <translation>%L1 entrées : %2</translation>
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
        <translation>Export de %1 (%2) vers %3 terminé en %4 s</translation>
    </message>
    <message>
        <source>1 design</source>
        <translation type="vanished">1 modèle</translation>
    </message>
    <message>
        <source>%1 designs</source>
        <translation type="vanished">%1 modèles</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 ignoré(s)</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 en échec</translation>
    </message>
    <message numerus="yes">
        <source>%1 design(s)</source>
        <translation>
            <numerusform>%1 modèle</numerusform>
            <numerusform>%1 modèles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportWarning</name>
    <message>
        <source>The design store changed since it was read; the catalogue has been reloaded. Drag the designs again.</source>
        <translation>Le magasin de modèles a changé depuis sa lecture ; le catalogue a été rechargé. Glissez à nouveau les modèles.</translation>
    </message>
    <message>
        <source>Could not export this item:</source>
        <translation>Impossible d’exporter cette entrée :</translation>
    </message>
    <message>
        <source>Could not export these %L1 items:</source>
        <translation>Impossible d’exporter ces %L1 entrées :</translation>
    </message>
    <message>
        <source>(unnamed)</source>
        <translation>(sans nom)</translation>
    </message>
    <message>
        <source>and %L1 more.</source>
        <translation>et %L1 de plus.</translation>
    </message>
    <message>
        <source>VELK Extractor</source>
        <translation>VELK Extractor</translation>
    </message>
    <message numerus="yes">
        <source>The export was cancelled: %L1 of %Ln design(s) were exported.</source>
        <translation>
            <numerusform>L’export a été annulé : %L1 sur %Ln modèle exporté.</numerusform>
            <numerusform>L’export a été annulé : %L1 sur %Ln modèles exportés.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportWriter</name>
    <message>
        <source>an unexpected error</source>
        <translation>une erreur inattendue</translation>
    </message>
    <message>
        <source>the design store changed during the export</source>
        <translation>le magasin de modèles a changé pendant l’export</translation>
    </message>
    <message>
        <source>the design&apos;s records are cut short in designs.bin</source>
        <translation>les enregistrements du modèle sont tronqués dans designs.bin</translation>
    </message>
    <message>
        <source>the store&apos;s data file cannot be read</source>
        <translation>le fichier de données du magasin ne peut pas être lu</translation>
    </message>
    <message>
        <source>exists</source>
        <translation>existe déjà</translation>
    </message>
</context>
<context>
    <name>FailureDigest</name>
    <message>
        <source>… and %1 more: %2</source>
        <translation>… et %1 de plus : %2</translation>
    </message>
</context>
<context>
    <name>FolderActions</name>
    <message>
        <source>New Folder…</source>
        <translation>Nouveau dossier…</translation>
    </message>
    <message>
        <source>Open in File Manager</source>
        <translation>Ouvrir dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>There is no folder to make it in.</source>
        <translation>Il n’y a pas de dossier où le créer.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a folder.</source>
        <translation>« %1 » ne peut pas être le nom d’un dossier.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already there.</source>
        <translation>« %1 » existe déjà.</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Nouveau dossier</translation>
    </message>
    <message>
        <source>Name of the new folder in %1:</source>
        <translation>Nom du nouveau dossier dans %1 :</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
</context>
<context>
    <name>FolderOpening</name>
    <message>
        <source>is a symbolic link</source>
        <translation>est un lien symbolique</translation>
    </message>
</context>
<context>
    <name>ItemList</name>
    <message>
        <source>cannot read the items in %1: %2</source>
        <translation>impossible de lire les entrées de %1 : %2</translation>
    </message>
</context>
<context>
    <name>ItemSelection</name>
    <message>
        <source>no such item in the catalogue: %1</source>
        <translation>pas d’entrée de ce nom dans le catalogue : %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open a Design Store…</source>
        <translation>Ouvrir un magasin de modèles…</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Ouverts récemment</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Designs: no store open</source>
        <translation>Modèles : aucun magasin ouvert</translation>
    </message>
    <message>
        <source>Designs in %1</source>
        <translation>Modèles dans %1</translation>
    </message>
    <message>
        <source>The designs of the store by group and subgroup. Drag them onto a folder, or press Ctrl+E, to export them; Ctrl+O opens another store.</source>
        <translation>Les modèles du magasin par groupe et sous-groupe. Glissez-les sur un dossier, ou appuyez sur Ctrl+E, pour les exporter ; Ctrl+O ouvre un autre magasin.</translation>
    </message>
    <message>
        <source>Folders to export into</source>
        <translation>Dossiers où exporter</translation>
    </message>
    <message>
        <source>The folders of this computer. Designs dropped on a folder are exported into it.</source>
        <translation>Les dossiers de cet ordinateur. Les modèles déposés sur un dossier y sont exportés.</translation>
    </message>
    <message>
        <source>No stores opened yet</source>
        <translation>Aucun magasin ouvert pour l’instant</translation>
    </message>
</context>
<context>
    <name>ProgressLine</name>
    <message numerus="yes">
        <source>Exporting: %L1 of %Ln design(s)</source>
        <translation>
            <numerusform>Export : %L1 sur %Ln modèle</numerusform>
            <numerusform>Export : %L1 sur %Ln modèles</numerusform>
        </translation>
    </message>
    <message>
        <source>Exporting: planning…</source>
        <translation>Export : planification…</translation>
    </message>
</context>
<context>
    <name>StoreArgument</name>
    <message>
        <source>Exports designs of a design store as .mlt files.</source>
        <translation>Exporte les modèles d’un magasin de modèles en fichiers .mlt.</translation>
    </message>
    <message>
        <source>The store&apos;s folder, or its designs.idx or designs.bin (default: save/ beside the program, else the store opened last).</source>
        <translation>Le dossier du magasin, ou son designs.idx ou son designs.bin (par défaut : save/ à côté du programme, sinon le magasin ouvert en dernier).</translation>
    </message>
    <message>
        <source>No readable design index at %1</source>
        <translation>Aucun index de modèles lisible à %1</translation>
    </message>
</context>
<context>
    <name>StoreChooser</name>
    <message>
        <source>Open a design store: a folder holding designs.idx and designs.bin</source>
        <translation>Ouvrir un magasin de modèles : un dossier contenant designs.idx et designs.bin</translation>
    </message>
    <message>
        <source>A store&apos;s folder, or its designs.idx or designs.bin (%1)</source>
        <translation>Dossier d’un magasin, ou son designs.idx ou son designs.bin (%1)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>This holds no design store that can be read.</source>
        <translation>Ceci ne contient aucun magasin de modèles lisible.</translation>
    </message>
</context>
<context>
    <name>StoreFile</name>
    <message>
        <source>a folder</source>
        <translation>un dossier</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>un tube nommé</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>un périphérique</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>un socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>it is %1, not a file</source>
        <translation>c’est %1, pas un fichier</translation>
    </message>
</context>
<context>
    <name>StoreSearch</name>
    <message>
        <source>no design store found: name one with --store FOLDER or in the environment variable VELK_STORE, open one in the VELK Extractor window, or put one in %1</source>
        <translation>aucun magasin de modèles trouvé : indiquez-en un avec --store FOLDER ou dans la variable d’environnement VELK_STORE, ouvrez-en un dans la fenêtre de VELK Extractor, ou placez-en un dans %1</translation>
    </message>
</context>
<context>
    <name>VELKView</name>
    <message>
        <source>No design store is open. Press Ctrl+O to open one, or drop a store&apos;s folder here.</source>
        <translation>Aucun magasin de modèles n’est ouvert. Appuyez sur Ctrl+O pour en ouvrir un, ou déposez ici le dossier d’un magasin.</translation>
    </message>
    <message>
        <source>Designs</source>
        <translation>Modèles</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 et %2 de plus</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation type="vanished">1 groupe</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation type="vanished">%1 groupes</translation>
    </message>
    <message>
        <source>1 subgroup</source>
        <translation type="vanished">1 sous-groupe</translation>
    </message>
    <message>
        <source>%1 subgroups</source>
        <translation type="vanished">%1 sous-groupes</translation>
    </message>
    <message>
        <source>1 design</source>
        <translation type="vanished">1 modèle</translation>
    </message>
    <message>
        <source>%1 designs</source>
        <translation type="vanished">%1 modèles</translation>
    </message>
    <message numerus="yes">
        <source>%n group(s)</source>
        <translation>
            <numerusform>%n groupe</numerusform>
            <numerusform>%n groupes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n subgroup(s)</source>
        <translation>
            <numerusform>%n sous-groupe</numerusform>
            <numerusform>%n sous-groupes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n design(s)</source>
        <translation>
            <numerusform>%n modèle</numerusform>
            <numerusform>%n modèles</numerusform>
        </translation>
    </message>
</context>
</TS>
