#!/usr/bin/env bash
# A model of three counters of L levels each, L^3 states with about five
# jumps each: two counters step up and down, the third goes round.
#   counters_model.sh L > model.xml
L=$1
top=$((L - 1))
cat <<XML
<?xml version="1.0" encoding="utf-8"?>
<nta><declaration>int[0,$top] a = 0; int[0,$top] b = 0; int[0,$top] c = 0;</declaration>
<template><name>A</name><location id="a"><label kind="exponentialrate">1.5</label></location><init ref="a"/>
<transition><source ref="a"/><target ref="a"/><label kind="guard">a &lt; $top</label><label kind="assignment">a = a + 1</label></transition>
<transition><source ref="a"/><target ref="a"/><label kind="guard">a &gt; 0</label><label kind="assignment">a = a - 1</label></transition></template>
<template><name>B</name><location id="b"><label kind="exponentialrate">b &lt; $top ? 0.5 + b : 2.0</label></location><init ref="b"/>
<transition><source ref="b"/><target ref="b"/><label kind="guard">b &lt; $top</label><label kind="assignment">b = b + 1</label></transition>
<transition><source ref="b"/><target ref="b"/><label kind="guard">b &gt; 0</label><label kind="assignment">b = b - 1</label></transition></template>
<template><name>C</name><location id="c"><label kind="exponentialrate">3</label></location><init ref="c"/>
<transition><source ref="c"/><target ref="c"/><label kind="assignment">c = c == $top ? 0 : c + 1</label></transition></template>
<system>system A, B, C;</system></nta>
XML
