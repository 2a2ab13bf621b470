/*
 * Tests how the settings form's texts become run parameters. Defaults are rendered with each
 * locale's own decimal mark and must convert back in that same locale. A field that cannot be
 * parsed, or that parses to infinity or NaN, gives InvalidNumber and a message naming the field. A
 * zero bin size gives ZeroBin, which wins over any other fault.
 */
#include "SettingsConversion.h"

#include <gtest/gtest.h>

using namespace quorvex;

namespace {

// German writes a decimal comma and uses the dot as a group separator; the United States locale
// does the reverse, so together they cover both readings of a dot.
const QLocale kComma(QLocale::German, QLocale::Germany);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(SettingsDefaults, RealsUseTheLocalesOwnDecimalMark) {
    EXPECT_EQ(SettingsTexts::Defaults(kComma).bin, "0,01");
    EXPECT_EQ(SettingsTexts::Defaults(kComma).ton, "0,00");
    EXPECT_EQ(SettingsTexts::Defaults(kPoint).bin, "0.01");
    EXPECT_EQ(SettingsTexts::Defaults(kPoint).toff, "0.00");
    // The defaults must convert in the locale they were made for.
    for (const QLocale& locale : {kComma, kPoint}) {
        const SettingsConversion c = ConvertSettings(SettingsTexts::Defaults(locale), false, locale);
        ASSERT_EQ(c.status, SettingsConversion::Status::Ok) << c.message.toStdString();
        EXPECT_DOUBLE_EQ(c.params.bin, 0.01);
        EXPECT_EQ(c.params.grafx, 10);
        EXPECT_EQ(c.params.clases, 4);
        EXPECT_EQ(c.params.spikad, 20);
        // The flag follows the second argument of ConvertSettings: false here gives 0.0, while the
        // refusal cases pass true and expect 1.0.
        EXPECT_EQ(c.params.multicolumnFlag, 0.0);
    }
}

TEST(SettingsConversion, RefusesWhatParamTvnCannotHold) {
    struct Case {
        // A pointer to member lets each case overwrite just one field of otherwise default texts.
        QString SettingsTexts::*field;
        const char* text;
        SettingsConversion::Status status;
        const char* message;
    } cases[] = {
        {&SettingsTexts::bin, "0", SettingsConversion::Status::ZeroBin, ""},
        {&SettingsTexts::bin, "0,000", SettingsConversion::Status::ZeroBin, ""},
        {&SettingsTexts::bin, "x", SettingsConversion::Status::InvalidNumber,
         "Bin size: 'x' is not a valid floating point value"},
        {&SettingsTexts::grafx, "1,5", SettingsConversion::Status::InvalidNumber,
         "Matlab Figures_X: '1,5' is not a valid integer value"},
        {&SettingsTexts::toff, "1.000", SettingsConversion::Status::InvalidNumber,
         "Stop Time: '1.000' is not a valid floating point value"}, // a group separator is no decimal mark
        {&SettingsTexts::lagMax, "", SettingsConversion::Status::InvalidNumber,
         "Maximum Lag: '' is not a valid integer value"},
        // The locale conversion takes these, but param.tvn has no room for them.
        {&SettingsTexts::ton, "inf", SettingsConversion::Status::InvalidNumber,
         "Start Time: 'inf' is not a valid floating point value"},
        {&SettingsTexts::toff, "nan", SettingsConversion::Status::InvalidNumber,
         "Stop Time: 'nan' is not a valid floating point value"},
        {&SettingsTexts::bin, "-inf", SettingsConversion::Status::InvalidNumber,
         "Bin size: '-inf' is not a valid floating point value"},
        {&SettingsTexts::ton, "-0,5", SettingsConversion::Status::Ok, ""},
    };
    for (const Case& c : cases) {
        // Fresh comma-locale defaults for each case, so only the field under test can fail.
        SettingsTexts texts = SettingsTexts::Defaults(kComma);
        texts.*c.field = QString::fromUtf8(c.text);
        const SettingsConversion result = ConvertSettings(texts, true, kComma);
        EXPECT_EQ(result.status, c.status) << c.text;
        // ZeroBin cases expect an empty message, and so does the accepted -0,5.
        EXPECT_EQ(result.message.toStdString(), c.message) << c.text;
        if (result.status == SettingsConversion::Status::Ok) {
            EXPECT_EQ(result.params.multicolumnFlag, 1.0);
        }
    }
}

TEST(SettingsConversion, ZeroBinIsReportedBeforeAnyOtherFault) {
    SettingsTexts texts = SettingsTexts::Defaults(kComma);
    texts.grafx = "not a number";
    texts.bin = "0,00";
    // Both grafx and bin are bad here, yet the status must be ZeroBin, so the bin check has to
    // come first.
    EXPECT_EQ(ConvertSettings(texts, false, kComma).status, SettingsConversion::Status::ZeroBin);
}
