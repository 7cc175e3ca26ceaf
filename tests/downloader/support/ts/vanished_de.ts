<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Transfer</name>
    <message>
        <source>Stopped</source>
        <translation type="vanished">Angehalten</translation>
    </message>
</context>
</TS>
