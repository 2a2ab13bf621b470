#include "CurveNormalisationSetting.h"
#include "WorkbenchPreferences.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvex {
namespace {

const QString kKey = QStringLiteral("classification/normalisation");

class CurveNormalisationPreference : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(preferences_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences_.path());
    }
    QTemporaryDir preferences_;
};

// Kept by the name the programs and quorvex-batch know, so the file reads like the command
// line that would ask for the same.
TEST_F(CurveNormalisationPreference, EveryValueIsStoredByItsNameAndReadBack) {
    EXPECT_EQ(LoadCurveNormalisation(), CurveNormalisation::None);
    for (const CurveNormalisation n : kNormalisations) {
        SaveCurveNormalisation(n);
        EXPECT_EQ(WorkbenchPreferences().value(kKey).toString().toStdString(),
                  NormalisationName(n));
        EXPECT_EQ(LoadCurveNormalisation(), n) << NormalisationName(n);
    }
}

// A file edited by hand, or written by a later version with a name this one does not know:
// the spellings the programs take are read, anything else is today's behaviour, none.
TEST_F(CurveNormalisationPreference, AStoredTextIsReadAsTheProgramsReadTheVariable) {
    const struct {
        const char* stored;
        CurveNormalisation expected;
    } cases[] = {
        {"Peak", CurveNormalisation::Peak},
        {"zscore", CurveNormalisation::ZScore},
        {"Z score", CurveNormalisation::ZScore},
        {"shape", CurveNormalisation::None},
        {"peak = 1", CurveNormalisation::None}, // the box's text, not a name
        {"", CurveNormalisation::None},
    };
    for (const auto& c : cases) {
        SaveCurveNormalisation(CurveNormalisation::Area);
        WorkbenchPreferences().setValue(kKey, QString::fromLatin1(c.stored));
        EXPECT_EQ(LoadCurveNormalisation(), c.expected) << '"' << c.stored << '"';
    }
}

} // namespace
} // namespace quorvex
