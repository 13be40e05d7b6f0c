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
constexpr std::array<std::uint32_t, 287> BITMAP_DATA = {
    0x78DAEC58, 0xCB0EC330, 0x08DBFFFF, 0x74B7CBA4, 0xAAC2F841, 0xF6901A2E, 0x9BD29412, 0x1C6C92C7,
    0x63DBDDED, 0x78191B7F, 0xFFBFCEAD, 0xDE3D4ED6, 0xCD453ECF, 0x3E945899, 0x1F145BF7, 0xAC8A03CD,
    0xEF728872, 0xE9C4CCDE, 0x473855F3, 0x145CD438, 0x584E94BC, 0x74DFADD6, 0x5CAD4B8D, 0xCFC10FC5,
    0xE0EC3D25, 0x8E14FFA4, 0x4E9D1A4E, 0xEB3FF585, 0xF6E9756E, 0x8A775717, 0x0E37391C, 0xF66BFC5D,
    0x1E4BF795, 0x823FE2F4, 0xEEBB0A77, 0x27F877BF, 0x13FC154D, 0x517899D5, 0x87C2D595, 0xAF34676E,
    0x3EBA1815, 0xBD50B46A, 0x823FD2F9, 0x55F5CFB4, 0x438D7152, 0xFFAC3758, 0x81BF53A7, 0x2ED7319F,
    0x6EDDAA1C, 0xEDC6FCCF, 0xF82778B9, 0xEB4CFAF4, 0x899EAA3D, 0x18E320A6, 0x53AA3EB9, 0xFC9F68D4,
    0x8AFE3F3D, 0xC321ED60, 0x7B45D5F9, 0xE47CB0ED, 0x3BE7FF6D, 0xDBB6DD8B, 0x0792BEC9, 0xE92554ED,
    0x71E272FB, 0xA9AE9749, 0xEE463F91, 0x93644CED, 0x0327F7C0, 0x2BC7513F, 0x9F8E39F7, 0x2CEA3B6A,
    0x4FB76A7C, 0x72B6607B, 0xFFC9BE99, 0xE53008C3, 0x50F0FEB7, 0xEE0DF0CC, 0xB321883A, 0x3F6D1148,
    0x8D1C2F6F, 0xC1CCBD4F, 0xC57F0A37, 0x74E3DFE5, 0x83EEB83E, 0x718D7294, 0x27F7B7F1, 0xBF37FE86,
    0x9F7E7A7F, 0x6FAAFF09, 0xAFF4A5F8, 0x9FEC75A7, 0xF3FF9FE3, 0x7F72AF3B, 0xFFE55C99, 0xE1D496E3,
    0xD965B1BF, 0xF196D87E, 0x52FD4E74, 0x86AB9A40, 0x6B47FA5F, 0x8C065669, 0x9E743EEA, 0xE0485A0B,
    0x8D866E7A, 0x36D56A48, 0xBCABFB2D, 0xEE49FA69, 0xEAC9307D, 0x9370451D, 0xEF80C108, 0x958E6634,
    0xCCC9F81B, 0xFFD99D5E, 0x8149EF86, 0x396793F1, 0xB775DE78, 0xAC2C0EA0, 0xB963CEAA, 0xF5AED8F8,
    0xD3B398CE, 0xC7C9B374, 0x6F34C7AB, 0xCFEE6C9E, 0xD6205BC3, 0xA94F9462, 0x67EAEB98, 0xCCFF6EFD,
    0xB7CFD399, 0xC4D46C83, 0xF53A78CD, 0x6A11492D, 0x48663A72, 0x6FE7FC91, 0x9CA2F9BF, 0x6BD7AE6F,
    0x607F3397, 0x557C6982, 0x77CD7B39, 0xC40B9AEA, 0x50956E5A, 0x7DA7FC83, 0xE9570936, 0x4DDE91E9,
    0xFA02130D, 0x2DC106E9, 0x3C67B98C, 0x049F4F68, 0x1004EBA6, 0xBACAC4BB, 0x7657F93B, 0xC1FB131E,
    0xB11BFFAB, 0xF36B75A6, 0x8407EAC6, 0x9F7AC5C9, 0x3E7FEC9C, 0x610E8530, 0x0C82EF7F, 0x6B6FB0F2,
    0x0135C66C, 0x3FF75E34, 0xEA4681B6, 0x237D8144, 0xF339BA66, 0x5AE75FFE, 0xFEEA1E4D, 0x6BC6278D,
    0xEDF6793A, 0x38D2FEFE, 0xEEDE723C, 0x05655FB8, 0xFE36F14B, 0x282F53B4, 0xB782D98A, 0x87E8F4DB,
    0x383E18D5, 0xD1AD58E6, 0xAE1FF28E, 0xA9774931, 0x3EDDFF77, 0xDCA1EAAF, 0x9487D17C, 0x9D7BBE00,
    0xE1AECEF3, 0x2767264C, 0x3C8CCE25, 0xF73C7188, 0xE9B70447, 0x9D5A54A2, 0x0D4F6B5C, 0x89B524AE,
    0xB57055B9, 0xD606862B, 0x1A6EE2AF, 0xAD77A660, 0x0D59438E, 0x665779AE, 0xE377A573, 0xC403A0B5,
    0x2BF4FB27, 0x7CD3F519, 0x499C48BC, 0x07D25FFB, 0xE69CCAD1, 0x1D7F7503, 0xFF15BCA1, 0x751E54FF,
    0x4CF7223C, 0x85C6A6ED, 0x7ADEA636, 0xA5FC4F3D, 0x9341596B, 0x4A8E58BD, 0xC6148FD2, 0x1A3C955F,
    0x6EEEFF26, 0xFEDF7107, 0xC1A1C67F, 0xDA5A29A9, 0x2D23DA8B, 0xF8E58D5E, 0x34278F47, 0x725CDBEB,
    0x49D5351B, 0x5A69FBB9, 0x48AE20E1, 0xFA8E7748, 0x31BFD54B, 0x33C5E3D6, 0x39312E26, 0x347AA955,
    0x1E44F5A8, 0x537F467C, 0x2DCAFD5A, 0xBD547F99, 0x733D0795, 0xB3B9719A, 0xE69B685E, 0xF069DF0C,
    0x8E000442, 0x18D87FD7, 0x76A09BC0, 0xE9C3DD97, 0xE353EE20, 0x1034FED9, 0xCE713253, 0xBCEB65A7,
    0xF5BF9DFF, 0x6FE5FFD4, 0x0F3891FF, 0x4FCD5EEC, 0xA3E44FBD, 0x60A269A9, 0x0EDCFA2F, 0xB3DD974C,
    0xBC0DA293, 0x489D25B9, 0x9EF82B4F, 0xCF69FF97, 0xEE2291DA, 0x94F842ED, 0xBB49BD21, 0x7BCCCD3F,
    0xC7349677, 0xE7AEBDA3, 0x9373D978, 0xDFED6C67, 0x33FE8976, 0x6F34FA96, 0xC648FCAE, 0xC9FD9FEA,
    0x12F29DDB, 0x3C9DC69F, 0x7A7D9379, 0xC3E45E27, 0x1E719AFF, 0x45BE9C6D, 0xD29A40BD, 0x72A2AFA8,
    0x46A37955, 0xB259FAC4, 0x3B27FBF4, 0x22222222, 0x22222222, 0x22F21E17, 0x87A6C010,
};

constexpr const char* XML_DATA = R"(<?xml version="1.0" encoding="UTF-8"?>
<font>
  <info face="mini" size="8" bold="0" italic="0" smooth="0"/>
  <common lineHeight="8" base="7" scaleW="128" scaleH="64" pages="1" packed="0"/>
  <chars count="191">
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="3"/>
    <char id="33" x="11" y="19" width="1" height="6" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="34" x="119" y="48" width="3" height="2" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="35" x="36" y="1" width="5" height="7" xoffset="1" yoffset="0" xadvance="7"/>
    <char id="36" x="42" y="1" width="5" height="7" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="37" x="13" y="19" width="7" height="6" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="38" x="21" y="19" width="5" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="39" x="123" y="48" width="1" height="2" xoffset="1" yoffset="1" xadvance="2"/>
    <char id="40" x="48" y="1" width="2" height="7" xoffset="1" yoffset="0" xadvance="3"/>
    <char id="41" x="51" y="1" width="2" height="7" xoffset="1" yoffset="0" xadvance="3"/>
    <char id="42" x="119" y="41" width="5" height="4" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="43" x="81" y="41" width="5" height="5" xoffset="1" yoffset="2" xadvance="7"/>
    <char id="44" x="125" y="48" width="1" height="2" xoffset="1" yoffset="6" xadvance="3"/>
    <char id="45" x="25" y="53" width="2" height="1" xoffset="1" yoffset="4" xadvance="3"/>
    <char id="46" x="28" y="53" width="1" height="1" xoffset="1" yoffset="6" xadvance="3"/>
    <char id="47" x="54" y="1" width="3" height="7" xoffset="0" yoffset="1" xadvance="3"/>
    <char id="48" x="27" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="49" x="32" y="19" width="3" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="50" x="36" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="51" x="41" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="52" x="46" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="53" x="51" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="54" x="56" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="55" x="61" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="56" x="66" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="57" x="71" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="58" x="125" y="41" width="1" height="4" xoffset="1" yoffset="3" xadvance="3"/>
    <char id="59" x="87" y="41" width="1" height="5" xoffset="1" yoffset="3" xadvance="3"/>
    <char id="60" x="1" y="48" width="5" height="4" xoffset="1" yoffset="2" xadvance="7"/>
    <char id="61" x="103" y="48" width="5" height="3" xoffset="1" yoffset="3" xadvance="7"/>
    <char id="62" x="7" y="48" width="5" height="4" xoffset="1" yoffset="2" xadvance="7"/>
    <char id="63" x="76" y="19" width="3" height="6" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="64" x="58" y="1" width="7" height="7" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="65" x="80" y="19" width="5" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="66" x="86" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="67" x="91" y="19" width="5" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="68" x="97" y="19" width="5" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="69" x="103" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="70" x="108" y="19" width="3" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="71" x="112" y="19" width="5" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="72" x="118" y="19" width="4" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="73" x="123" y="19" width="1" height="6" xoffset="1" yoffset="1" xadvance="2"/>
    <char id="74" x="6" y="1" width="2" height="8" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="75" x="1" y="27" width="5" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="76" x="7" y="27" width="4" height="6" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="77" x="12" y="27" width="5" height="6" xoffset="1" yoffset="1" xadvance="7"/>
    <char id="78" x="18" y="27" width="4" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="79" x="23" y="27" width="5" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="80" x="29" y="27" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="81" x="66" y="1" width="5" height="7" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="82" x="34" y="27" width="5" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="83" x="40" y="27" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="84" x="45" y="27" width="5" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="85" x="51" y="27" width="4" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="86" x="56" y="27" width="5" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="87" x="62" y="27" width="7" height="6" xoffset="0" yoffset="1" xadvance="8"/>
    <char id="88" x="70" y="27" width="5" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="89" x="76" y="27" width="5" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="90" x="82" y="27" width="5" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="91" x="72" y="1" width="2" height="7" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="92" x="75" y="1" width="3" height="7" xoffset="0" yoffset="1" xadvance="3"/>
    <char id="93" x="79" y="1" width="2" height="7" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="94" x="1" y="53" width="5" height="2" xoffset="1" yoffset="1" xadvance="7"/>
    <char id="95" x="30" y="53" width="4" height="1" xoffset="0" yoffset="8" xadvance="4"/>
    <char id="96" x="35" y="53" width="2" height="1" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="97" x="13" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="98" x="82" y="1" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="99" x="18" y="48" width="3" height="4" xoffset="1" yoffset="3" xadvance="4"/>
    <char id="100" x="87" y="1" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="101" x="22" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="102" x="92" y="1" width="3" height="7" xoffset="0" yoffset="0" xadvance="3"/>
    <char id="103" x="88" y="27" width="4" height="6" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="104" x="96" y="1" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="105" x="93" y="27" width="1" height="6" xoffset="1" yoffset="1" xadvance="2"/>
    <char id="106" x="9" y="1" width="2" height="8" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="107" x="101" y="1" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="108" x="106" y="1" width="1" height="7" xoffset="1" yoffset="0" xadvance="2"/>
    <char id="109" x="27" y="48" width="7" height="4" xoffset="1" yoffset="3" xadvance="8"/>
    <char id="110" x="35" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="111" x="40" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="112" x="95" y="27" width="4" height="6" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="113" x="100" y="27" width="4" height="6" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="114" x="45" y="48" width="3" height="4" xoffset="1" yoffset="3" xadvance="3"/>
    <char id="115" x="49" y="48" width="3" height="4" xoffset="1" yoffset="3" xadvance="4"/>
    <char id="116" x="89" y="41" width="3" height="5" xoffset="0" yoffset="2" xadvance="3"/>
    <char id="117" x="53" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="118" x="58" y="48" width="4" height="4" xoffset="0" yoffset="3" xadvance="5"/>
    <char id="119" x="63" y="48" width="6" height="4" xoffset="0" yoffset="3" xadvance="7"/>
    <char id="120" x="70" y="48" width="4" height="4" xoffset="0" yoffset="3" xadvance="5"/>
    <char id="121" x="105" y="27" width="4" height="6" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="122" x="75" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="4"/>
    <char id="123" x="108" y="1" width="3" height="7" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="124" x="12" y="1" width="1" height="8" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="125" x="112" y="1" width="3" height="7" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="126" x="7" y="53" width="5" height="2" xoffset="1" yoffset="4" xadvance="7"/>
    <char id="161" x="110" y="27" width="1" height="6" xoffset="1" yoffset="3" xadvance="3"/>
    <char id="162" x="112" y="27" width="3" height="6" xoffset="1" yoffset="2" xadvance="5"/>
    <char id="163" x="116" y="27" width="4" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="164" x="93" y="41" width="5" height="5" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="165" x="121" y="27" width="5" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="166" x="116" y="1" width="1" height="7" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="167" x="118" y="1" width="3" height="7" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="168" x="38" y="53" width="3" height="1" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="169" x="1" y="34" width="6" height="6" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="170" x="99" y="41" width="3" height="5" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="171" x="80" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="172" x="13" y="53" width="5" height="2" xoffset="1" yoffset="4" xadvance="7"/>
    <char id="173" x="42" y="53" width="2" height="1" xoffset="1" yoffset="4" xadvance="3"/>
    <char id="174" x="8" y="34" width="6" height="6" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="175" x="45" y="53" width="2" height="1" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="176" x="19" y="53" width="2" height="2" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="177" x="15" y="34" width="5" height="6" xoffset="1" yoffset="1" xadvance="7"/>
    <char id="178" x="109" y="48" width="2" height="3" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="179" x="112" y="48" width="2" height="3" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="180" x="48" y="53" width="2" height="1" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="181" x="21" y="34" width="5" height="6" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="182" x="122" y="1" width="4" height="7" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="183" x="51" y="53" width="1" height="1" xoffset="1" yoffset="4" xadvance="3"/>
    <char id="184" x="22" y="53" width="2" height="2" xoffset="1" yoffset="7" xadvance="4"/>
    <char id="185" x="115" y="48" width="3" height="3" xoffset="1" yoffset="1" xadvance="3"/>
    <char id="186" x="103" y="41" width="3" height="5" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="187" x="85" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="188" x="27" y="34" width="8" height="6" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="189" x="36" y="34" width="7" height="6" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="190" x="44" y="34" width="8" height="6" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="191" x="53" y="34" width="3" height="6" xoffset="1" yoffset="3" xadvance="4"/>
    <char id="192" x="1" y="11" width="5" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="193" x="7" y="11" width="5" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="194" x="13" y="11" width="5" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="195" x="19" y="11" width="5" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="196" x="25" y="11" width="5" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="197" x="14" y="1" width="5" height="8" xoffset="0" yoffset="-1" xadvance="5"/>
    <char id="198" x="57" y="34" width="7" height="6" xoffset="0" yoffset="1" xadvance="8"/>
    <char id="199" x="20" y="1" width="5" height="8" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="200" x="31" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="201" x="36" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="202" x="41" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="203" x="46" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="204" x="51" y="11" width="2" height="7" xoffset="0" yoffset="0" xadvance="2"/>
    <char id="205" x="54" y="11" width="2" height="7" xoffset="0" yoffset="0" xadvance="2"/>
    <char id="206" x="57" y="11" width="3" height="7" xoffset="0" yoffset="0" xadvance="2"/>
    <char id="207" x="61" y="11" width="3" height="7" xoffset="0" yoffset="0" xadvance="2"/>
    <char id="208" x="65" y="34" width="6" height="6" xoffset="0" yoffset="1" xadvance="6"/>
    <char id="209" x="65" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="210" x="70" y="11" width="5" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="211" x="76" y="11" width="5" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="212" x="82" y="11" width="5" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="213" x="88" y="11" width="5" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="214" x="94" y="11" width="5" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="215" x="107" y="41" width="5" height="5" xoffset="1" yoffset="2" xadvance="7"/>
    <char id="216" x="72" y="34" width="5" height="6" xoffset="1" yoffset="1" xadvance="6"/>
    <char id="217" x="100" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="218" x="105" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="219" x="110" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="220" x="115" y="11" width="4" height="7" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="221" x="120" y="11" width="5" height="7" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="222" x="78" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="223" x="1" y="19" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="224" x="83" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="225" x="88" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="226" x="93" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="227" x="98" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="228" x="103" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="229" x="6" y="19" width="4" height="7" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="230" x="90" y="48" width="7" height="4" xoffset="1" yoffset="3" xadvance="8"/>
    <char id="231" x="108" y="34" width="3" height="6" xoffset="1" yoffset="3" xadvance="4"/>
    <char id="232" x="112" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="233" x="117" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="234" x="122" y="34" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="235" x="1" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="236" x="6" y="41" width="2" height="6" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="237" x="9" y="41" width="2" height="6" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="238" x="12" y="41" width="3" height="6" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="239" x="16" y="41" width="3" height="6" xoffset="0" yoffset="1" xadvance="2"/>
    <char id="240" x="20" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="241" x="25" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="242" x="30" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="243" x="35" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="244" x="40" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="245" x="45" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="246" x="50" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="247" x="113" y="41" width="5" height="5" xoffset="1" yoffset="2" xadvance="7"/>
    <char id="248" x="98" y="48" width="4" height="4" xoffset="1" yoffset="3" xadvance="5"/>
    <char id="249" x="55" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="250" x="60" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="251" x="65" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="252" x="70" y="41" width="4" height="6" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="253" x="26" y="1" width="4" height="8" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="254" x="1" y="1" width="4" height="9" xoffset="1" yoffset="0" xadvance="5"/>
    <char id="255" x="31" y="1" width="4" height="8" xoffset="1" yoffset="1" xadvance="5"/>
    <char id="8364" x="75" y="41" width="5" height="6" xoffset="0" yoffset="1" xadvance="5"/>
  </chars>
</font>
)";

} // namespace

const pugi::xml_document& MiniBitmapFont::xml() {
    static const pugi::xml_document* document = [] {
        // Never freed: the description lives as long as the program.
        auto* doc = new pugi::xml_document();
        doc->load_string(XML_DATA);
        return doc;
    }();
    return *document;
}

platform::Ref<platform::BitmapData> MiniBitmapFont::getBitmapData() {
    auto bitmap = platform::make<platform::BitmapData>(BITMAP_WIDTH, BITMAP_HEIGHT, true, 0xFFFFFFFF);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(BITMAP_DATA.size() * 4);
    for (std::uint32_t word : BITMAP_DATA) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 24));
        bytes.push_back(static_cast<std::uint8_t>(word >> 16));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(BITMAP_WIDTH) * BITMAP_HEIGHT * 4);
    uLongf size = pixels.size();
    // The stream is a constant of this file: a failure here is a broken build, not bad input.
    if (uncompress(pixels.data(), &size, bytes.data(), bytes.size()) != Z_OK || size != pixels.size()) {
        throw std::logic_error("The built-in font image is damaged");
    }
    bitmap->setPixels(platform::Rectangle(0, 0, BITMAP_WIDTH, BITMAP_HEIGHT), pixels);
    return bitmap;
}

platform::Ref<Texture> MiniBitmapFont::texture() {
    platform::Ref<platform::BitmapData> bitmap = getBitmapData();
    platform::Ref<Texture> texture = Texture::fromBitmapData(bitmap, false, false, 1, "bgra", false);
    bitmap->dispose();
    ConcreteTexture* root = texture->root();
    root->setOnRestore([root] {
        platform::Ref<platform::BitmapData> data = getBitmapData();
        root->uploadBitmapData(*data);
        data->dispose();
    });
    return texture;
}

} // namespace engine
