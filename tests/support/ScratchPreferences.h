#pragma once

// The workbench keeps its preferences in the user's configuration folder; a test moves that
// folder to a temporary one of its own, so it neither reads what the user set nor leaves
// anything behind, and one test's settings never reach the next.

#include <QSettings>
#include <QTemporaryDir>

namespace quorvex::testing {

class ScratchPreferences {
public:
    ScratchPreferences() { use(); }
    ScratchPreferences(const ScratchPreferences&) = delete;
    ScratchPreferences& operator=(const ScratchPreferences&) = delete;

    // Points the preferences at this folder again (after another one was used meanwhile).
    void use() const {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
    }
    bool valid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};

} // namespace quorvex::testing
