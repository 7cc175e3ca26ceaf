<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Transfer</name>
    <message>
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
</context>
</TS>
