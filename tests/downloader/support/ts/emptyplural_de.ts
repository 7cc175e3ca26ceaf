<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>RowActions</name>
    <message numerus="yes">
        <source>Removed %n downloads.</source>
        <translation>
            <numerusform>%Ln Download entfernt.</numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
