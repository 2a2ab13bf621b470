#include "HistogramSettingsDialog.h"

#include <QFormLayout>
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
    stepLabel_ = new QLabel;
    minimumLabel_ = new QLabel;
    maximumLabel_ = new QLabel;
    stepEdit_ = namedEdit("stepEdit");
    minimumEdit_ = namedEdit("minimumEdit");
    maximumEdit_ = namedEdit("maximumEdit");
    sendButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  QStringLiteral("&Send"));
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    sendButton_->setDefault(true);
    connect(sendButton_, &QPushButton::clicked, this, [this] { emit sendClicked(routine_); });

    auto* form = new QFormLayout;
    form->addRow(stepLabel_, stepEdit_);
    form->addRow(minimumLabel_, minimumEdit_);
    form->addRow(maximumLabel_, maximumEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(form);
    layout->addWidget(sendButton_, 0, Qt::AlignRight);
    setFrequencyMode(true);
    resize(320, 200);
}

void HistogramSettingsDialog::openFor(quorvex::Routine routine) {
    routine_ = routine;
    setFrequencyMode(routine == quorvex::Routine::FrequencyHistogram);
    show();
    raise();
    activateWindow();
    emit opened(routine);
}

QString HistogramSettingsDialog::heading() const {
    return heading_->text();
}

void HistogramSettingsDialog::setFrequencyMode(bool frequency) {
    if (frequency) {
        setWindowTitle(QStringLiteral("Frequency Histogram Settings"));
        heading_->setText(
            QStringLiteral("Please define this settings for the frequency histograms"));
        stepLabel_->setText(QStringLiteral("Rate Step [Hz]:"));
        minimumLabel_->setText(QStringLiteral("Min Rate [Hz]:"));
        maximumLabel_->setText(QStringLiteral("Max Rate [Hz]:"));
    } else {
        setWindowTitle(QStringLiteral("ISI Histogram Settings"));
        heading_->setText(QStringLiteral("Please define this settings for the ISI histograms"));
        stepLabel_->setText(QStringLiteral("ISI Step [ms]:"));
        minimumLabel_->setText(QStringLiteral("Min ISI [ms]:"));
        maximumLabel_->setText(QStringLiteral("Max ISI [ms]:"));
    }
}

} // namespace quorvex
