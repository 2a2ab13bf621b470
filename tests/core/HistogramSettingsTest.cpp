/*
 * Tests the histogram settings logic without its dialog. CheckHistogramSettings reads the step,
 * minimum and maximum texts in a given locale. It returns either their values or the status, field
 * and message of the fault it reports. HistogramTexts turns values back into texts that the check
 * accepts. LoadHistogramSettings and SaveHistogramSettings keep one set of values per histogram
 * kind in the workbench preferences, and the stored tests work on the preferences a
 * ScratchPreferences fixture holds.
 */
#include "HistogramSettings.h"
#include "ScratchPreferences.h"
#include "WorkbenchPreferences.h"

#include <gtest/gtest.h>

using namespace quorvex;
using Status = HistogramSettingsCheck::Status;

namespace {

// German formats numbers with a decimal comma, so "0,5" is a half here and "0.5" is no number; the
// US locale below is the decimal-point counterpart.
const QLocale kComma(QLocale::German, QLocale::Germany);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

} // namespace

// Every fault is named by the caption the dialog shows beside the field, in the kind's own
// units; a zero minimum keeps the message users knew.
TEST(HistogramSettings, AFaultyFieldIsNamedByItsCaption) {
    // Texts are given in the order step, minimum, maximum, and field holds one of HistogramStep,
    // HistogramMinimum or HistogramMaximum.
    const struct {
        HistogramKind kind;
        HistogramSettingsTexts texts;
        Status status;
        int field;
        const char* message;
    } cases[] = {
        {HistogramKind::Frequency, {"1", "", "100"}, Status::Invalid, HistogramMinimum,
         "Min Rate [Hz] is empty"},
        {HistogramKind::Isi, {"1", "  ", "100"}, Status::Invalid, HistogramMinimum,
         "Min ISI [ms] is empty"},
        {HistogramKind::Frequency, {"", "1", "100"}, Status::Invalid, HistogramStep,
         "Rate Step [Hz] is empty"},
        {HistogramKind::Isi, {"1", "1", ""}, Status::Invalid, HistogramMaximum,
         "Max ISI [ms] is empty"},
        {HistogramKind::Isi, {"1", "1", "1x0"}, Status::Invalid, HistogramMaximum,
         "Max ISI [ms]: '1x0' is not a valid floating point value"},
        {HistogramKind::Frequency, {"abc", "1", "100"}, Status::Invalid, HistogramStep,
         "Rate Step [Hz]: 'abc' is not a valid floating point value"},
        // A decimal point in a decimal-comma locale is no number there.
        {HistogramKind::Isi, {"1", "0.5", "100"}, Status::Invalid, HistogramMinimum,
         "Min ISI [ms]: '0.5' is not a valid floating point value"},
        {HistogramKind::Isi, {"1", "inf", "100"}, Status::Invalid, HistogramMinimum,
         "Min ISI [ms]: 'inf' is not a valid floating point value"},
        {HistogramKind::Frequency, {"0", "1", "100"}, Status::Invalid, HistogramStep,
         "Rate Step [Hz] must be above 0"},
        {HistogramKind::Isi, {"-2", "1", "100"}, Status::Invalid, HistogramStep,
         "ISI Step [ms] must be above 0"},
        {HistogramKind::Isi, {"1", "-5", "100"}, Status::Invalid, HistogramMinimum,
         "Min ISI [ms] must be above 0"},
        {HistogramKind::Frequency, {"1", "50", "50"}, Status::Invalid, HistogramMaximum,
         "Max Rate [Hz] must be above Min Rate [Hz]"},
        {HistogramKind::Isi, {"1", "50", "10"}, Status::Invalid, HistogramMaximum,
         "Max ISI [ms] must be above Min ISI [ms]"},
        {HistogramKind::Frequency, {"5", "0", "100"}, Status::ZeroMinimum, HistogramMinimum,
         "0 ms Inter Spike Interval is not allowed."},
        {HistogramKind::Isi, {"x", "0,0", "y"}, Status::ZeroMinimum, HistogramMinimum,
         "0 ms Inter Spike Interval is not allowed."},
    };
    // Every case is read in the comma locale, so "0,0" is a zero minimum and "0.5" is refused. A
    // zero minimum is reported even when step and maximum are faulty, as the "x" and "y" case
    // shows, and the Frequency kind gets the same ISI message.
    for (const auto& c : cases) {
        const HistogramSettingsCheck check = CheckHistogramSettings(c.kind, c.texts, kComma);
        // Names the failing case by its texts, in step | minimum | maximum order.
        const std::string where = c.texts.step.toStdString() + " | " +
                                  c.texts.minimum.toStdString() + " | " +
                                  c.texts.maximum.toStdString();
        EXPECT_EQ(check.status, c.status) << where;
        EXPECT_EQ(check.field, c.field) << where;
        EXPECT_EQ(check.message.toStdString(), c.message) << where;
    }
}

// Blanks around a number are accepted (" 2 " gives 2.0), and the point locale accepts an exponent,
// so "1e-3" gives 0.001. A passing check marks no field, using -1.
TEST(HistogramSettings, GoodTextsGiveTheirValuesInTheLocale) {
    const HistogramSettingsCheck comma =
        CheckHistogramSettings(HistogramKind::Isi, {"0,5", " 2 ", "1000,5"}, kComma);
    ASSERT_EQ(comma.status, Status::Ok) << comma.message.toStdString();
    EXPECT_EQ(comma.field, -1);
    EXPECT_EQ(comma.values.step, 0.5);
    EXPECT_EQ(comma.values.minimum, 2.0);
    EXPECT_EQ(comma.values.maximum, 1000.5);
    const HistogramSettingsCheck point =
        CheckHistogramSettings(HistogramKind::Frequency, {"2.5", "1e-3", "350"}, kPoint);
    ASSERT_EQ(point.status, Status::Ok) << point.message.toStdString();
    EXPECT_EQ(point.values.step, 2.5);
    EXPECT_EQ(point.values.minimum, 0.001);
    EXPECT_EQ(point.values.maximum, 350.0);
}

// The dialog shows the values in the texts it reads back: any value survives the round trip.
TEST(HistogramSettings, ShownTextsReadBackAsTheSameValues) {
    // Each triple is step, minimum, maximum; fractions such as 1000.75 and 0.001 check that
    // formatting keeps enough digits for an exact read back.
    const HistogramSettings values[] = {{1, 1, 100}, {0.25, 2.5, 1000.75}, {0.001, 0.1, 3}};
    // Each text is formatted and read back in the same locale, so a comma text is never read in
    // the point locale.
    for (const QLocale& locale : {kComma, kPoint})
        for (const HistogramSettings& v : values) {
            const HistogramSettingsTexts texts = HistogramTexts(v, locale);
            const HistogramSettingsCheck back =
                CheckHistogramSettings(HistogramKind::Isi, texts, locale);
            ASSERT_EQ(back.status, Status::Ok) << texts.minimum.toStdString();
            EXPECT_EQ(back.values.step, v.step);
            EXPECT_EQ(back.values.minimum, v.minimum);
            EXPECT_EQ(back.values.maximum, v.maximum);
        }
    // In the comma locale 2500.25 is shown as "2500,25": a comma as the decimal mark and no
    // thousands separator.
    EXPECT_EQ(HistogramTexts({0.5, 1000, 2500.25}, kComma).maximum, "2500,25");
    EXPECT_EQ(HistogramTexts({0.5, 1000, 2500.25}, kComma).step, "0,5");
}

// SetUp's fatal assertion stops a test before its body when the scratch preferences are not valid.
class StoredHistogramSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(preferences_.valid()); }
    quorvex::testing::ScratchPreferences preferences_;
};

// The first time each kind offers its defaults; afterwards what was last sent for that
// kind, and a send of one kind leaves the other as it was.
TEST_F(StoredHistogramSettings, EachKindComesBackAsLastSent) {
    // Before any save, both kinds give step 1, minimum 1 and maximum 100, and those defaults pass
    // the check once shown as texts.
    for (const HistogramKind kind : {HistogramKind::Isi, HistogramKind::Frequency}) {
        const HistogramSettings first = LoadHistogramSettings(kind);
        EXPECT_EQ(first.step, 1.0);
        EXPECT_EQ(first.minimum, 1.0);
        EXPECT_EQ(first.maximum, 100.0);
        EXPECT_EQ(CheckHistogramSettings(kind, HistogramTexts(first, kComma), kComma).status,
                  Status::Ok);
    }
    // Isi is saved twice with a Frequency save between. The load must give the last Isi values
    // (0.25, 3, 200.5), and the Frequency save must not touch them.
    SaveHistogramSettings(HistogramKind::Isi, {0.5, 2, 250});
    SaveHistogramSettings(HistogramKind::Frequency, {5, 10, 350});
    SaveHistogramSettings(HistogramKind::Isi, {0.25, 3, 200.5});
    const HistogramSettings isi = LoadHistogramSettings(HistogramKind::Isi);
    EXPECT_EQ(isi.step, 0.25);
    EXPECT_EQ(isi.minimum, 3.0);
    EXPECT_EQ(isi.maximum, 200.5);
    const HistogramSettings frequency = LoadHistogramSettings(HistogramKind::Frequency);
    EXPECT_EQ(frequency.step, 5.0);
    EXPECT_EQ(frequency.minimum, 10.0);
    EXPECT_EQ(frequency.maximum, 350.0);
}

// A preferences file edited by hand must not open the dialog on values Send would refuse.
TEST_F(StoredHistogramSettings, StoredValuesARunWouldRefuseGiveTheDefaults) {
    // Each case holds one fault: a zero step, a zero minimum, a maximum below the minimum, a text
    // that is no number, nan, inf, or a missing maximum (nullptr).
    const struct {
        const char* step;
        const char* minimum;
        const char* maximum;
    } cases[] = {{"0", "1", "100"}, {"1", "0", "100"}, {"1", "100", "10"},
                 {"1", "abc", "100"}, {"1", "1", "nan"}, {"1", "1", "inf"}, {"1", "1", nullptr}};
    for (const auto& c : cases) {
        // A valid set unlike the defaults is saved first. A load that gives 1, 1, 100 then shows
        // that the whole stored set was dropped, not only its faulty field.
        SaveHistogramSettings(HistogramKind::Frequency, {2, 4, 8});
        // The keys under "frequencyHistograms/" are overwritten with raw strings, as a hand edit
        // of the preferences file would leave them; sync writes them out before the load.
        QSettings prefs = WorkbenchPreferences();
        prefs.setValue("frequencyHistograms/step", c.step);
        prefs.setValue("frequencyHistograms/minimum", c.minimum);
        if (c.maximum)
            prefs.setValue("frequencyHistograms/maximum", c.maximum);
        else
            prefs.remove("frequencyHistograms/maximum");
        prefs.sync();
        const HistogramSettings loaded = LoadHistogramSettings(HistogramKind::Frequency);
        EXPECT_EQ(loaded.step, 1.0) << c.minimum;
        EXPECT_EQ(loaded.minimum, 1.0) << c.minimum;
        EXPECT_EQ(loaded.maximum, 100.0) << c.minimum;
    }
}
