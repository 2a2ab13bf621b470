#include "HistogramSettingsDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvex {

HistogramSettingsDialog::HistogramSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(false);
    Label2 = new QLabel;
    Label2->setWordWrap(true);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label1 = new QLabel;
    Label3 = new QLabel;
    Label4 = new QLabel;
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                              QStringLiteral("&Send"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &HistogramSettingsDialog::sendClicked);

    auto* form = new QFormLayout;
    form->addRow(Label1, Edit1);
    form->addRow(Label3, Edit2);
    form->addRow(Label4, Edit3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addLayout(form);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    setFrequencyMode(true);
    resize(300, 200);
}

void HistogramSettingsDialog::setFrequencyMode(bool frequency) {
    if (frequency) {
        Label2->setText(QStringLiteral("Please define this settings for the frequency histograms"));
        Label1->setText(QStringLiteral("Rate Step [Hz]:"));
        Label3->setText(QStringLiteral("Min Rate [Hz]:"));
        Label4->setText(QStringLiteral("Max Rate [Hz]:"));
    } else {
        Label2->setText(QStringLiteral("Please define this settings for the ISI histograms"));
        Label1->setText(QStringLiteral("ISI Step [ms]:"));
        Label3->setText(QStringLiteral("Min ISI [ms]:"));
        Label4->setText(QStringLiteral("Max ISI [ms]:"));
    }
}

void HistogramSettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        emit shown();
}

} // namespace quorvex
