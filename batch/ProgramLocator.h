#pragma once

#include <QMap>
#include <QString>

namespace quorvex::batch {

// Finds the analysis programs a batch run starts. With a programs directory, only there. Run
// from its build tree, the programs built with it, which the build lists next to the
// executable in kBuildListing; installed, the programs next to the executable.
class ProgramLocator {
public:
    static constexpr const char* kBuildListing = "quorvex-batch-programs.txt";

    ProgramLocator(const QString& executableDir, const QString& programsDir);

    // The program's path, or an empty text and the reason in *why.
    QString find(const QString& name, QString* why) const;

private:
    QString executableDir_;
    QString programsDir_;
    QMap<QString, QString> built_; // name -> path, from the build listing
};

} // namespace quorvex::batch
