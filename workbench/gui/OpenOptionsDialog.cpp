/*
 * Shows the open options that a recording's layout accepts and reads back what the user chose. The
 * constructor always builds the electrodes-from-zero check. It builds the channel-map row only
 * when the request asks for a channel map, and the three cluster choices only when it asks for
 * clusters, each preset from request.current. choices() starts from those given values and
 * overwrites only the fields whose widgets exist, so options the dialog did not show come back
 * unchanged.
 */
#include "OpenOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorvex {

OpenOptionsDialog::OpenOptionsDialog(const OpenChoicesRequest& request, QWidget* parent)
    : QDialog(parent), given_(request.current) {
    setObjectName(QStringLiteral("openOptionsDialog"));
    setWindowTitle(QStringLiteral("Open %1").arg(request.layout));
    auto* layout = new QVBoxLayout(this);
    auto* path = new QLabel(QDir::toNativeSeparators(request.path));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(path);

    fromZero_ = new QCheckBox(QStringLiteral("Electrodes numbered from 0 (add 1 to each)"));
    fromZero_->setObjectName(QStringLiteral("electrodesFromZeroCheck"));
    fromZero_->setChecked(given_.electrodesFromZero);
    layout->addWidget(fromZero_);

    // map_ is created only here and stays null otherwise, which choices() checks before reading
    // it.
    if (request.channelMap) {
        auto* box = new QGroupBox(QStringLiteral("Channel map (name,electrode or name,row,column)"));
        auto* row = new QHBoxLayout(box);
        map_ = new QLineEdit(given_.channelMap);
        map_->setObjectName(QStringLiteral("channelMapEdit"));
        map_->setPlaceholderText(QStringLiteral("none: columns and electrodes as the file numbers them"));
        map_->setMinimumWidth(320);
        auto* browse = new QPushButton(QStringLiteral("Browse..."));
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(
                this, QStringLiteral("Channel map"), QFileInfo(map_->text()).absolutePath(),
                QStringLiteral("Channel maps (*.csv);;All files (*)"));
            if (!file.isEmpty()) map_->setText(file);
        });
        auto* none = new QPushButton(QStringLiteral("None"));
        // None empties the field, which choices() returns as an empty channel map.
        connect(none, &QPushButton::clicked, map_, &QLineEdit::clear);
        row->addWidget(map_, 1);
        row->addWidget(browse);
        row->addWidget(none);
        layout->addWidget(box);
    }

    if (request.clusters) {
        auto* box = new QGroupBox(QStringLiteral("Clusters"));
        auto* column = new QVBoxLayout(box);
        leaveOutNoise_ = new QRadioButton(QStringLiteral("Leave out clusters labelled noise"));
        keepNoise_ = new QRadioButton(QStringLiteral("Keep every cluster"));
        onlyGood_ = new QRadioButton(QStringLiteral("Only clusters labelled good"));
        // At most one button starts checked: the one matching given_.clusters.
        leaveOutNoise_->setChecked(given_.clusters == ClusterChoice::LeaveOutNoise);
        keepNoise_->setChecked(given_.clusters == ClusterChoice::KeepNoise);
        onlyGood_->setChecked(given_.clusters == ClusterChoice::OnlyGood);
        for (QRadioButton* b : {leaveOutNoise_, keepNoise_, onlyGood_})
            column->addWidget(b);
        layout->addWidget(box);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

OpenChoices OpenOptionsDialog::choices() const {
    OpenChoices c = given_;
    c.electrodesFromZero = fromZero_->isChecked();
    // Surrounding spaces are trimmed from the typed path.
    if (map_) c.channelMap = map_->text().trimmed();
    // onlyGood_ stands for the whole group, since all three buttons are made together. If none is
    // checked, the chain falls through to LeaveOutNoise.
    if (onlyGood_) {
        c.clusters = onlyGood_->isChecked()    ? ClusterChoice::OnlyGood
                     : keepNoise_->isChecked() ? ClusterChoice::KeepNoise
                                               : ClusterChoice::LeaveOutNoise;
    }
    return c;
}

} // namespace quorvex
