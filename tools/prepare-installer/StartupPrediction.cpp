#include "StartupPrediction.h"

#include "CodePageRules.h"
#include "PluginImage.h"
#include "Utf8TextRules.h"

namespace {

// Which character of the name turns into one a file name may not hold once
// converted to the code page: each converted on its own, as the conversion
// does it, and looked at with the installer's own test.
void FindForbiddenCharacter(StartupPrediction& prediction) {
    const TextRules& rules = CodePageTextRules();
    for (std::uint16_t unit : Utf16UnitsOf(prediction.originalFileName)) {
        const std::uint8_t utf16[2] = {static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)};
        CString converted;
        rules.decode(ByteView(utf16, sizeof utf16), converted);
        if (FindCharacterNotAllowedInFileName(converted, rules) == NoForbiddenCharacter) continue;
        CString utf8;
        AppendUtf8(utf8, unit);
        prediction.forbiddenUnit = unit;
        prediction.forbiddenCharacter = ToStd(utf8);
        prediction.forbiddenBecomes = CodePageTextToUtf8(converted);
        return;
    }
}

std::string Hex(unsigned value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
    return text;
}

std::string CodePointName(std::uint16_t unit) { return "U+" + Hex(unit, 4); }

// A name for messages: control characters as \xHH, so that the message
// stays one line.
std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
        } else {
            shown += "\\x" + Hex(byte, 2);
        }
    }
    return "\"" + shown + "\"";
}

std::string ForbiddenCharacterFault(const StartupPrediction& p) {
    if (p.forbiddenUnit == 0) return FileNameFaults(true, true);
    const bool control = p.forbiddenUnit < 0x20;
    std::string text = "holds " + (control ? std::string("the control character ") : Shown(p.forbiddenCharacter) + " (") +
                       CodePointName(p.forbiddenUnit) + (control ? "" : ")");
    if (p.forbiddenBecomes != p.forbiddenCharacter) {
        const bool unmapped = p.forbiddenBecomes == "?" && p.forbiddenUnit != '?';
        text += unmapped ? ", which code page " + std::to_string(SelectedCodePage()) + " has no character for: it becomes \"?\""
                         : ", which becomes " + Shown(p.forbiddenBecomes) + " in code page " +
                               std::to_string(SelectedCodePage());
    }
    return text + ", and a file name may not hold \\ / : * ? \" < > | or control characters";
}

StartupPrediction Predict(const PayloadCheck& check, ByteView imageNT) {
    StartupPrediction prediction;
    prediction.refusal = check.refusal;
    if (check.refusal == StartupRefusal::NotPrepared) return prediction;
    const PluginIdentity utf8 = ReadIdentity(imageNT);
    prediction.titleExact = PredictsExactly(ToStd(utf8.productName)) && PredictsExactly(ToStd(utf8.versionText));
    prediction.originalFileName = ToStd(utf8.originalFileName);
    prediction.nameExact = PredictsExactly(prediction.originalFileName);
    const CString& name = check.identity.originalFileName;
    prediction.convertedFileName = CodePageTextToUtf8(name);
    prediction.hasPrefix = HasPluginPrefix(name, CodePageTextRules());
    prediction.hasSuffix = HasPluginSuffix(name, CodePageTextRules());
    if (prediction.hasPrefix && prediction.hasSuffix) FindForbiddenCharacter(prediction);
    if (check.refusal != StartupRefusal::None) return prediction;
    prediction.displayTitle = CodePageTextToUtf8(check.displayTitle);
    prediction.baseName = CodePageTextToUtf8(check.baseName);
    return prediction;
}

}  // namespace

StartupPrediction PredictForImage(ByteView image) {
    PayloadCheck check;
    CheckPluginImage(image, CodePageTextRules(), check);
    return Predict(check, image);
}

StartupPrediction PredictForSlots(ByteView slotRecordNT, ByteView slotRecord9x) {
    const PayloadCheck check = CheckPayload(slotRecordNT, slotRecord9x, CodePageTextRules());
    return Predict(check, check.slotNT.image);
}

std::string ExplainFileNameRefusal(const StartupPrediction& p) {
    std::string text = "its original file name " + Shown(p.originalFileName);
    if (p.convertedFileName != p.originalFileName)
        text += ", " + Shown(p.convertedFileName) + " in code page " + std::to_string(SelectedCodePage()) + ",";
    return text + " " + (p.hasPrefix && p.hasSuffix ? ForbiddenCharacterFault(p) : FileNameFaults(p.hasPrefix, p.hasSuffix));
}
