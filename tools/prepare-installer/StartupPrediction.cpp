#include "StartupPrediction.h"

#include "CodePageRules.h"
#include "PluginImage.h"

namespace {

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
    std::string text = "its original file name \"" + p.originalFileName + "\"";
    if (p.convertedFileName != p.originalFileName)
        text += ", \"" + p.convertedFileName + "\" in code page " + std::to_string(SelectedCodePage()) + ",";
    return text + " " + FileNameFaults(p.hasPrefix, p.hasSuffix);
}
