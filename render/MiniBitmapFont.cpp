/*
 * Builds the small built-in bitmap font from two constants of this file: an XML description of
 * where each glyph sits in the atlas, and a compressed word table holding the atlas image. `xml`
 * parses the description once and keeps the parsed document for the rest of the program.
 * `getBitmapData` inflates the table into a new bitmap on every call. `texture` uploads one such
 * bitmap, disposes of it, and registers a restore callback on the texture's root. That callback
 * decodes and uploads a fresh bitmap whenever the root asks for its content again. Apart from the
 * parsed document, no state is kept between calls.
 */
#include "render/MiniBitmapFont.h"

#include <array>
#include <cstdint>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

#include "platform/BitmapData.h"
#include "platform/Rectangle.h"
#include "render/ConcreteTexture.h"
#include "render/Texture.h"

namespace engine {

namespace {

// White glyphs on transparent black, ARGB, one zlib stream written as big-endian words.
constexpr std::array<std::uint32_t, 256> BITMAP_DATA = {
    0x78DAEC55, 0xD10A0021, 0x08F3FF7F, 0xBAEB2508, 0x39CD9B83, 0x3C702F99, 0xC3255A26, 0xD268888C,
    0x0984F7E2, 0x50CDCC99, 0x168FE4F9, 0x671DEDF7, 0xF6CBD6AB, 0xC547E24E, 0x9A688F51, 0x3DB47ED1,
    0x984A3A91, 0xFEB1FAC1, 0x98038D7A, 0xF3FE760E, 0xD977ACEF, 0xFA0ED4BF, 0x736FE747, 0xFDD63B44,
    0x6C2FF793, 0x8F59F32F, 0x3589CE33, 0x16C7FE7B, 0xAAD8997F, 0x65ED9FF6, 0xCE68BB41, 0x1886A1FF,
    0xFFD77BDF, 0xD9015D49, 0x816D951F, 0x0B2D84C4, 0xB6243B34, 0x7DAECA33, 0x77B0487B, 0xEC57BE4C,
    0x3EFF8FF3, 0x9F1E23CF, 0xEAA7F87A, 0x157BD563, 0x0D8CFCA9, 0xFE9FCC47, 0xC36F9FF4, 0xFFDF90FF,
    0x9B38C2CD, 0xFFEDF9A0, 0xF97F369B, 0x8DFF110C, 0x7A85335A, 0x9F5FC52F, 0xF5BB27B8, 0x09C943A9,
    0x1E78E29A, 0xEAB8DF5A, 0xAB0A3F56, 0x792CBD5F, 0x979BA9F3, 0xA1727775, 0xAD37AED9, 0xD268094E,
    0x23D8E58E, 0xB7503FB9, 0xD3AD3F31, 0xF724B1B9, 0xC9D31AF7, 0xA2C60475, 0xAD389F11, 0xEC4FCFA1,
    0xF19FD49B, 0x48BE73C6, 0x46F84AC2, 0x2F298753, 0xD709F9CC, 0x99331AD3, 0x93FB55D6, 0x6E926312,
    0x1DBD959B, 0x898EFED7, 0xFC3FC18E, 0x093E24BA, 0x8EABAF38, 0x7A8B8A1D, 0xA785EC59, 0x4C3F989D,
    0xE4D86E2C, 0x4E6A8329, 0xB7A731D4, 0xD587EEF2, 0xDEDDF54F, 0xD428DA1C, 0x9BE06ACA, 0x854FE16A,
    0x8523A973, 0x7587895B, 0xFC45B957, 0x87B7BEC5, 0xBF955E3D, 0xDA3F48B5, 0x93EFC71D, 0x0D95AE0D,
    0x35B6367B, 0x5F9378DD, 0xE25DCAF3, 0x757A859C, 0xEBDECDA5, 0x13AB5BBA, 0x64DBC74F, 0xCC2B9D7F,
    0x477F71CE, 0x57FDBF19, 0x7369FE77, 0xFDB8D583, 0x91684C44, 0x13781BFB, 0x13BC349B, 0xCDCE6B2F,
    0x7731EF4E, 0x8B6D6125, 0x47F7778F, 0x297D506A, 0x1EB93A5F, 0xD125935A, 0x64C2DD52, 0x9DD2ED21,
    0x77B1A1DA, 0xFB9E3E43, 0xA5EEF074, 0x5F39C163, 0xE4BBCA38, 0x15AD9B60, 0x4485B3B5, 0x787DB31F,
    0xC5AD9B28, 0x5C575D7F, 0x0ABE6EC4, 0x0E82D195, 0x1896EC59, 0x4BAED1F4, 0x7F87773E, 0xD53FDEF2,
    0x7F77CCCD, 0x1E752527, 0xBF91FFDD, 0x7D65047F, 0x913A79B2, 0x8EDBDCCF, 0xFDCD71BE, 0xD9EC1DDE,
    0xA7EAE62A, 0x1F4862B1, 0x9B8BD358, 0xEFC66C57, 0x6F24FB71, 0x9BFB7B55, 0x4CDEDA77, 0xDCE0B3CE,
    0x39CE385A, 0xBD846E1F, 0x99A3B113, 0xADDA7916, 0x8DB1A77B, 0xE0A9BFA9, 0xFCF014D6, 0x76F5ABD4,
    0xAF49FDCD, 0xA9B72BBA, 0x0CF9AD54, 0xC34AB42D, 0x755DA43E, 0x40780DF1, 0xEFC675DD, 0x3D09A9D6,
    0xE3C40547, 0x536D6933, 0xA90FB47D, 0xD8C95304, 0xB79DAA21, 0xCC66B3F7, 0xF95E4B7B, 0x75AE97F6,
    0x5A24BDF6, 0xEA78C81E, 0x5F57837F, 0x6A6F454B, 0x232673D2, 0x783F878A, 0x03138E94, 0xF45025EB,
    0x8CF07A8A, 0xCF1BFE48, 0x3124D575, 0xDD7D39C9, 0x79849BA7, 0x3D5454A3, 0x7078621A, 0xDF12FF57,
    0xD737D571, 0x1CED23D1, 0x619EECF1, 0x73FDD53D, 0xCFD1635A, 0x3941D590, 0xDD3CEC70, 0xD8743DA5,
    0xF129D17F, 0x1DEDE834, 0xDF4B72C2, 0x6C367B87, 0xFF113CE9, 0xE8B9948F, 0xB81A65BA, 0xAFCFFD5E,
    0x836751DE, 0x97C4FC34, 0x162BF83E, 0xC933093E, 0x21F5D9E4, 0xBDF46A2F, 0xA23BD749, 0xDD847239,
    0xAA73B7FC, 0xB3F19EB4, 0x849B26FF, 0x67E0D419, 0x533DA785, 0xF9127D8A, 0xF02A5507, 0xA0EBE9D4,
    0xBBCBFF4A, 0xAE7E42FF, 0x6DFD4789, 0xA3838D2B, 0xCC9EF227, 0x5737271A, 0xAEAB4529, 0x7EE8D6EF,
    0x4FFB58B3, 0x8F98F605, 0x25793F99, 0x9B769DC0, 0x7D9F0ABD, 0xBED24B41, 0x723DED79, 0x73380139,
    0xEEF890AB, 0xDFA635BC, 0xE4DE973B, 0x67B3D96C, 0x369BCD66, 0xB3D96C36, 0x9B25F605, 0x3087CF90,
};

// Glyph table in the XML layout of the BMFont format. Each `char` gives a character code (`id`)
// and the glyph's pixel rectangle in the atlas (`x`, `y`, `width`, `height`). It also gives the
// offset from the pen position at which the rectangle is drawn (`xoffset`, `yoffset`) and how far
// the pen moves afterwards (`xadvance`). `common` gives the line height, the baseline and the
// atlas size the rectangles refer to. The space entry has no pixels at all, only an advance of 3.
constexpr const char* XML_DATA = R"(<?xml version="1.0" encoding="UTF-8"?>
<font>
  <info face="mini" size="8" bold="0" italic="0" smooth="0"/>
  <common lineHeight="8" base="7" scaleW="128" scaleH="64" pages="1" packed="0"/>
  <chars count="191">
    <char id="195" x="1" y="1" width="5" height="9" xoffset="0" yoffset="-2" xadvance="6"/>
    <char id="197" x="8" y="1" width="5" height="9" xoffset="0" yoffset="-2" xadvance="6"/>
    <char id="209" x="15" y="1" width="5" height="9" xoffset="0" yoffset="-2" xadvance="6"/>
    <char id="213" x="22" y="1" width="5" height="9" xoffset="0" yoffset="-2" xadvance="6"/>
    <char id="192" x="29" y="1" width="5" height="8" xoffset="0" yoffset="-1" xadvance="6"/>
    <char id="193" x="36" y="1" width="5" height="8" xoffset="0" yoffset="-1" xadvance="6"/>
    <char id="194" x="43" y="1" width="5" height="8" xoffset="0" yoffset="-1" xadvance="6"/>
    <char id="221" x="50" y="1" width="5" height="8" xoffset="0" yoffset="-1" xadvance="6"/>
    <char id="200" x="57" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="201" x="63" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="202" x="69" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="210" x="75" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="211" x="81" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="212" x="87" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="217" x="93" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="218" x="99" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="219" x="105" y="1" width="4" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="204" x="111" y="1" width="3" height="8" xoffset="0" yoffset="-1" xadvance="4"/>
    <char id="205" x="116" y="1" width="3" height="8" xoffset="0" yoffset="-1" xadvance="4"/>
    <char id="206" x="121" y="1" width="3" height="8" xoffset="0" yoffset="-1" xadvance="4"/>
    <char id="124" x="126" y="1" width="1" height="7" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="166" x="126" y="10" width="1" height="7" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="253" x="29" y="11" width="3" height="8" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="196" x="34" y="11" width="5" height="7" xoffset="0" yoffset="0" xadvance="6"/>
    <char id="199" x="41" y="11" width="4" height="7" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="203" x="47" y="11" width="4" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="214" x="53" y="11" width="4" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="220" x="59" y="11" width="4" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="36" x="65" y="11" width="3" height="7" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="167" x="70" y="11" width="3" height="7" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="207" x="75" y="11" width="3" height="7" xoffset="0" yoffset="0" xadvance="4"/>
    <char id="229" x="80" y="11" width="3" height="7" xoffset="0" yoffset="0" xadvance="4"/>
    <char id="254" x="85" y="11" width="3" height="7" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="255" x="90" y="11" width="3" height="7" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="224" x="95" y="11" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="225" x="100" y="11" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="226" x="105" y="11" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="227" x="110" y="11" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="232" x="115" y="11" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="233" x="120" y="11" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="234" x="1" y="12" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="238" x="6" y="12" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="241" x="11" y="12" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="242" x="16" y="12" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="243" x="21" y="12" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="236" x="26" y="12" width="2" height="6" xoffset="0" yoffset="1" xadvance="3"/>
    <char id="106" x="13" y="19" width="2" height="7" xoffset="0" yoffset="2" xadvance="3"/>
    <char id="244" x="95" y="19" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="245" x="100" y="19" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="249" x="105" y="19" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="250" x="110" y="19" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="251" x="115" y="19" width="3" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="237" x="120" y="19" width="2" height="6" xoffset="0" yoffset="1" xadvance="3"/>
    <char id="38" x="124" y="19" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="188" x="1" y="20" width="6" height="5" xoffset="0" yoffset="2" xadvance="7"/>
    <char id="37" x="9" y="20" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="189" x="17" y="20" width="6" height="5" xoffset="0" yoffset="2" xadvance="7"/>
    <char id="190" x="34" y="20" width="6" height="5" xoffset="0" yoffset="2" xadvance="7"/>
    <char id="35" x="42" y="20" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="64" x="49" y="20" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="77" x="56" y="20" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="84" x="63" y="20" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="86" x="70" y="20" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="88" x="77" y="20" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="89" x="84" y="20" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="47" x="91" y="20" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="164" x="25" y="21" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="33" x="32" y="21" width="1" height="5" xoffset="0" yoffset="2" xadvance="2"/>
    <char id="66" x="124" y="26" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="198" x="1" y="27" width="9" height="5" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="105" x="18" y="27" width="1" height="5" xoffset="0" yoffset="2" xadvance="2"/>
    <char id="87" x="20" y="27" width="7" height="5" xoffset="0" yoffset="2" xadvance="8"/>
    <char id="165" x="32" y="27" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="169" x="39" y="27" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="174" x="46" y="27" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="67" x="53" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="68" x="59" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="8364" x="65" y="27" width="6" height="5" xoffset="0" yoffset="2" xadvance="7"/>
    <char id="65" x="72" y="27" width="5" height="5" xoffset="0" yoffset="2" xadvance="6"/>
    <char id="69" x="79" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="70" x="85" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="71" x="91" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="72" x="97" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="74" x="103" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="75" x="109" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="76" x="115" y="27" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="40" x="121" y="27" width="2" height="5" xoffset="0" yoffset="2" xadvance="3"/>
    <char id="78" x="12" y="28" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="41" x="29" y="28" width="2" height="5" xoffset="0" yoffset="2" xadvance="3"/>
    <char id="79" x="121" y="33" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="108" x="127" y="33" width="1" height="5" xoffset="0" yoffset="2" xadvance="2"/>
    <char id="80" x="1" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="81" x="7" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="82" x="18" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="83" x="24" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="85" x="30" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="90" x="36" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="163" x="42" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="182" x="48" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="208" x="54" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="216" x="60" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="222" x="66" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="223" x="72" y="34" width="4" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="48" x="78" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="49" x="83" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="50" x="88" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="51" x="93" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="52" x="98" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="53" x="103" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="54" x="108" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="55" x="113" y="34" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="91" x="118" y="34" width="2" height="5" xoffset="0" yoffset="2" xadvance="3"/>
    <char id="56" x="13" y="35" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="57" x="118" y="40" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="60" x="123" y="40" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="62" x="1" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="63" x="6" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="73" x="18" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="92" x="23" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="98" x="28" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="100" x="33" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="102" x="38" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="103" x="43" y="41" width="3" height="5" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="104" x="48" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="107" x="53" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="112" x="58" y="41" width="3" height="5" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="113" x="63" y="41" width="3" height="5" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="121" x="68" y="41" width="3" height="5" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="123" x="73" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="125" x="78" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="162" x="83" y="41" width="3" height="5" xoffset="0" yoffset="3" xadvance="4"/>
    <char id="170" x="88" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="177" x="93" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="181" x="98" y="41" width="3" height="5" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="186" x="103" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="191" x="108" y="41" width="3" height="5" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="228" x="113" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="231" x="11" y="42" width="3" height="5" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="161" x="16" y="42" width="1" height="5" xoffset="0" yoffset="4" xadvance="2"/>
    <char id="235" x="118" y="47" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="239" x="123" y="47" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="240" x="1" y="48" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="246" x="6" y="48" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="247" x="16" y="48" width="3" height="5" xoffset="0" yoffset="3" xadvance="4"/>
    <char id="252" x="21" y="48" width="3" height="5" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="93" x="26" y="48" width="2" height="5" xoffset="0" yoffset="2" xadvance="3"/>
    <char id="116" x="30" y="48" width="3" height="4" xoffset="0" yoffset="3" xadvance="4"/>
    <char id="178" x="35" y="48" width="3" height="4" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="179" x="40" y="48" width="3" height="4" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="59" x="45" y="48" width="2" height="4" xoffset="0" yoffset="4" xadvance="3"/>
    <char id="185" x="49" y="48" width="2" height="4" xoffset="0" yoffset="1" xadvance="3"/>
    <char id="109" x="53" y="48" width="5" height="3" xoffset="0" yoffset="4" xadvance="6"/>
    <char id="119" x="60" y="48" width="5" height="3" xoffset="0" yoffset="4" xadvance="6"/>
    <char id="230" x="67" y="48" width="5" height="3" xoffset="0" yoffset="4" xadvance="6"/>
    <char id="171" x="74" y="48" width="4" height="3" xoffset="0" yoffset="3" xadvance="5"/>
    <char id="187" x="80" y="48" width="4" height="3" xoffset="0" yoffset="3" xadvance="5"/>
    <char id="42" x="86" y="48" width="3" height="3" xoffset="0" yoffset="3" xadvance="4"/>
    <char id="43" x="91" y="48" width="3" height="3" xoffset="0" yoffset="3" xadvance="4"/>
    <char id="34" x="96" y="48" width="3" height="2" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="61" x="100" y="48" width="3" height="3" xoffset="0" yoffset="3" xadvance="4"/>
    <char id="97" x="105" y="48" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="99" x="110" y="48" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="58" x="115" y="48" width="1" height="3" xoffset="0" yoffset="4" xadvance="2"/>
    <char id="101" x="11" y="49" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="46" x="97" y="51" width="1" height="1" xoffset="0" yoffset="6" xadvance="2"/>
    <char id="110" x="53" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="111" x="58" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="114" x="63" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="115" x="68" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="117" x="73" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="118" x="78" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="120" x="83" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="122" x="88" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="176" x="93" y="53" width="3" height="3" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="215" x="100" y="53" width="3" height="3" xoffset="0" yoffset="3" xadvance="4"/>
    <char id="248" x="105" y="53" width="3" height="3" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="126" x="110" y="53" width="4" height="2" xoffset="0" yoffset="3" xadvance="5"/>
    <char id="39" x="116" y="53" width="1" height="2" xoffset="0" yoffset="2" xadvance="2"/>
    <char id="94" x="11" y="54" width="3" height="2" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="172" x="30" y="54" width="3" height="2" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="44" x="35" y="54" width="2" height="2" xoffset="0" yoffset="6" xadvance="3"/>
    <char id="96" x="39" y="54" width="2" height="2" xoffset="0" yoffset="2" xadvance="3"/>
    <char id="180" x="43" y="54" width="2" height="2" xoffset="0" yoffset="1" xadvance="3"/>
    <char id="184" x="47" y="54" width="2" height="2" xoffset="0" yoffset="7" xadvance="3"/>
    <char id="183" x="51" y="54" width="1" height="1" xoffset="0" yoffset="4" xadvance="2"/>
    <char id="95" x="119" y="54" width="4" height="1" xoffset="0" yoffset="7" xadvance="5"/>
    <char id="45" x="125" y="54" width="3" height="1" xoffset="0" yoffset="4" xadvance="4"/>
    <char id="168" x="1" y="55" width="3" height="1" xoffset="0" yoffset="2" xadvance="4"/>
    <char id="175" x="6" y="55" width="3" height="1" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="173" x="16" y="55" width="2" height="1" xoffset="0" yoffset="4" xadvance="3"/>
    <char id="32" x="6" y="56" width="0" height="0" xoffset="0" yoffset="127" xadvance="3"/>
  </chars>
</font>
)";

} // namespace

// Returns the same parsed document on every call, so callers may keep the reference for as long as
// they like. The XML text is parsed at most once, on the first call.
const pugi::xml_document& MiniBitmapFont::xml() {
    // A function-local static is initialised by the first call that reaches it. Under C++11 and
    // later, concurrent first calls wait for that one initialisation, so the lambda runs a single
    // time.
    static const pugi::xml_document* document = [] {
        // Never freed: the description lives as long as the program.
        auto* doc = new pugi::xml_document();
        // Parses the raw string literal above into the heap-allocated document.
        doc->load_string(XML_DATA);
        // The lambda's result becomes the static pointer. Later calls skip straight to the return
        // below.
        return doc;
    }();
    // Dereferences a pointer that is never reset, so the returned reference stays valid until the
    // program ends.
    return *document;
}

// Decodes the atlas image into a brand-new bitmap on each call; nothing is cached between calls.
// This keeps memory low between uses, and `texture` relies on it by calling this again from its
// restore callback. The caller owns the bitmap it gets back and is expected to dispose of it when
// done.
platform::Ref<platform::BitmapData> MiniBitmapFont::getBitmapData() {
    // The bitmap is created with transparency enabled and an opaque white fill. That fill never
    // shows, because `setPixels` below overwrites the full width by height rectangle.
    auto bitmap = platform::make<platform::BitmapData>(BITMAP_WIDTH, BITMAP_HEIGHT, true, 0xFFFFFFFF);
    std::vector<std::uint8_t> bytes;
    // Four bytes per word: 256 words reserve exactly 1024 bytes, so the loop below never
    // reallocates.
    bytes.reserve(BITMAP_DATA.size() * 4);
    // Splits each word most significant byte first to restore the original byte order of the
    // stream. For example, 0x11223344 becomes the bytes 0x11, 0x22, 0x33, 0x44, in that order.
    for (std::uint32_t word : BITMAP_DATA) {
        // The cast to `uint8_t` keeps only the low eight bits after each shift, dropping the
        // higher bytes still in the word.
        bytes.push_back(static_cast<std::uint8_t>(word >> 24));
        bytes.push_back(static_cast<std::uint8_t>(word >> 16));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        // The last byte needs no shift; the cast alone cuts off the upper 24 bits.
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    // Sized for four bytes per pixel. The first operand is cast to `size_t` before multiplying, so
    // the whole product is computed in `size_t` and a large size cannot overflow `int`. If the
    // bitmap matches the XML's `scaleW` of 128 and `scaleH` of 64, the buffer holds 128 * 64 * 4 =
    // 32768 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(BITMAP_WIDTH) * BITMAP_HEIGHT * 4);
    // zlib reads this as the room available in `pixels` and overwrites it with the number of bytes
    // actually produced. That is why it must start at the full buffer size.
    uLongf size = pixels.size();
    // The stream is a constant of this file: a failure here is a broken build, not bad input.
    if (uncompress(pixels.data(), &size, bytes.data(), bytes.size()) != Z_OK || size != pixels.size()) {
        // There are three ways to reach this throw. `uncompress` reports `Z_DATA_ERROR` for a
        // corrupt stream, and `Z_BUF_ERROR` when the stream would produce more bytes than `pixels`
        // holds. A stream that ends early returns `Z_OK` with a smaller `size`, which the length
        // comparison catches before a partly filled image is used.
        throw std::logic_error("The built-in font image is damaged");
    }
    // Copies the decoded bytes over the whole bitmap, row by row, four bytes per pixel.
    bitmap->setPixels(platform::Rectangle(0, 0, BITMAP_WIDTH, BITMAP_HEIGHT), pixels);
    // The bitmap now holds the complete decoded image, ready for the caller to upload or read.
    return bitmap;
}

// Creates a GPU texture of the atlas. The texture can rebuild its own content later, because the
// restore callback re-decodes the image from the constant stream. No copy of the image is kept on
// the CPU side.
platform::Ref<Texture> MiniBitmapFont::texture() {
    platform::Ref<platform::BitmapData> bitmap = getBitmapData();
    // The bitmap's pixels go into a new texture. The remaining arguments are passed as fixed
    // values, so every font texture is made with the same settings.
    platform::Ref<Texture> texture = Texture::fromBitmapData(bitmap, false, false, 1, "bgra", false);
    // The bitmap is released straight after the upload. From here on, only the texture holds the
    // image; the callback below makes its own bitmap when it needs one.
    bitmap->dispose();
    // The restore hook belongs to the concrete root texture, not to the texture object returned.
    // So the callback is attached there.
    ConcreteTexture* root = texture->root();
    // The callback captures `root` as a raw pointer and is stored on that same object, so it is
    // only ever called while `root` exists. It holds no reference to the returned texture.
    root->setOnRestore([root] {
        // Each restore inflates the table again into a fresh bitmap, because nothing of the first
        // decode was kept.
        platform::Ref<platform::BitmapData> data = getBitmapData();
        // Refills the existing root with the freshly decoded pixels instead of creating a new
        // texture. Any texture that shares this root sees the restored image.
        root->uploadBitmapData(*data);
        // The temporary bitmap is released once its pixels are on the GPU, so a restore leaves no
        // CPU copy behind.
        data->dispose();
    });
    // The caller receives the texture with its restore callback already set. It can survive a
    // rebuild of its content without any further set-up.
    return texture;
}

} // namespace engine
