/*
 * Shows a modeless dialog that edits the step, minimum and maximum texts for either the frequency
 * histograms or the ISI histograms. openFor records the routine, switches the title and labels to
 * match, fills the fields and emits opened. Send emits sendClicked with the routine stored by the
 * last openFor and leaves the dialog open. Every rejection (the Cancel button, Escape, or closing
 * the window) emits cancelled with that same routine. kind, texts and edit read the current state
 * back.
 */
#include "HistogramSettingsDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvex {

namespace {

QLineEdit* namedEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

HistogramSettingsDialog::HistogramSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("histogramSettingsDialog"));
    setModal(false);
    heading_ = new QLabel;
    heading_->setWordWrap(true);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    // Each label is assigned through a reference into labels_, and the form rows below need these
    // labels to exist first.
    for (QLabel*& label : labels_)
        label = new QLabel;
    stepEdit_ = namedEdit("stepEdit");
    minimumEdit_ = namedEdit("minimumEdit");
    maximumEdit_ = namedEdit("maximumEdit");
    sendButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  QStringLiteral("&Send"));
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    sendButton_->setDefault(true);
    // routine_ is read when the button is clicked, not when the connection is made. A later
    // openFor therefore changes which analysis Send runs.
    connect(sendButton_, &QPushButton::clicked, this, [this] { emit sendClicked(routine_); });
    cancelButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                    QStringLiteral("&Cancel"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Escape and the window's close button reject too, so every way out but Send is a cancel.
    connect(this, &QDialog::rejected, this, [this] { emit cancelled(routine_); });

    auto* form = new QFormLayout;
    form->addRow(labels_[HistogramStep], stepEdit_);
    form->addRow(labels_[HistogramMinimum], minimumEdit_);
    form->addRow(labels_[HistogramMaximum], maximumEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sendButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // routine_ starts as FrequencyHistogram, so the initial texts agree with frequencyMode() until
    // the first openFor.
    setFrequencyMode(true);
    resize(320, 200);
}

void HistogramSettingsDialog::openFor(quorvex::Routine routine,
                                      const HistogramSettingsTexts& texts) {
    routine_ = routine;
    // Any routine other than FrequencyHistogram gets the ISI title, labels and kind.
    setFrequencyMode(routine == quorvex::Routine::FrequencyHistogram);
    stepEdit_->setText(texts.step);
    minimumEdit_->setText(texts.minimum);
    maximumEdit_->setText(texts.maximum);
    show();
    raise();
    activateWindow();
    emit opened(routine);
}

HistogramKind HistogramSettingsDialog::kind() const {
    return frequencyMode() ? HistogramKind::Frequency : HistogramKind::Isi;
}

HistogramSettingsTexts HistogramSettingsDialog::texts() const {
    return {stepEdit_->text(), minimumEdit_->text(), maximumEdit_->text()};
}

QLineEdit* HistogramSettingsDialog::edit(int field) const {
    switch (field) {
    case HistogramStep:
        return stepEdit_;
    case HistogramMinimum:
        return minimumEdit_;
    case HistogramMaximum:
        return maximumEdit_;
    default:
        // Field numbers other than the three histogram fields give nullptr, so callers must check
        // the result.
        return nullptr;
    }
}

QString HistogramSettingsDialog::heading() const {
    return heading_->text();
}

void HistogramSettingsDialog::setFrequencyMode(bool frequency) {
    if (frequency) {
        setWindowTitle(QStringLiteral("Frequency Histogram Settings"));
        heading_->setText(
            QStringLiteral("Please define this settings for the frequency histograms"));
    } else {
        setWindowTitle(QStringLiteral("ISI Histogram Settings"));
        heading_->setText(QStringLiteral("Please define this settings for the ISI histograms"));
    }
    const HistogramKind k = frequency ? HistogramKind::Frequency : HistogramKind::Isi;
    // Each caption comes from HistogramFieldCaption for the chosen kind, with a trailing colon
    // added.
    for (int field = 0; field < HistogramFieldCount; ++field)
        labels_[field]->setText(HistogramFieldCaption(k, field) + QLatin1Char(':'));
}

} // namespace quorvex
