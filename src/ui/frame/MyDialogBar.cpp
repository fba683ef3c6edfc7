#include "MyDialogBar.h"

#include "document/DefectDoc.h"
#include "ui/common/QuilApplication.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace quil {
namespace {

void Fill(QComboBox* combo, const std::vector<ComboEntry>& entries, qint32 current) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ComboEntry& entry : entries)
        combo->addItem(entry.text, entry.id);
    combo->setCurrentIndex(combo->findData(current));
}

// A switch drawn as a button that stays down while it is on. Most styles draw a pressed tool
// button barely darker than a released one; in the colours of a selected row the state is
// seen at a glance.
QToolButton* PushLikeSwitch(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 2px 8px; border: 1px solid palette(mid); border-radius: 3px;"
        " background: palette(button); }"
        "QToolButton:hover { border-color: palette(dark); }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border-color: palette(shadow); }"));
    return button;
}

} // namespace

CMyDialogBar::CMyDialogBar(CDefectDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc), views_(new QComboBox(this)), filters_(new QComboBox(this)),
      filterOn_(PushLikeSwitch(QStringLiteral("On"), QStringLiteral("filterOn"), this)),
      myDefects_(PushLikeSwitch(QStringLiteral("My defects"), QStringLiteral("myDefects"), this)) {
    setObjectName(QStringLiteral("dialogBar"));
    views_->setObjectName(QStringLiteral("viewCombo"));
    filters_->setObjectName(QStringLiteral("filterCombo"));
    views_->setMinimumContentsLength(18);
    filters_->setMinimumContentsLength(24);
    views_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    filters_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    auto* viewLabel = new QLabel(QStringLiteral("View:"), this);
    viewLabel->setBuddy(views_);
    auto* filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    filterLabel->setBuddy(filters_);
    layout->addWidget(viewLabel);
    layout->addWidget(views_);
    layout->addSpacing(12);
    layout->addWidget(filterLabel);
    layout->addWidget(filters_);
    layout->addWidget(filterOn_);
    layout->addSpacing(12);
    layout->addWidget(myDefects_);
    layout->addStretch(1);

    connect(&doc_, &CDefectDoc::viewComboChanged, this, &CMyDialogBar::FillViews);
    connect(&doc_, &CDefectDoc::filterComboChanged, this, &CMyDialogBar::FillFilters);
    connect(views_, &QComboBox::activated, this, [this](int index) {
        const qint32 id = views_->itemData(index).toInt();
        QuilApplication::RunCommand([this, id] { doc_.OnViewSelected(id); });
    });
    connect(filters_, &QComboBox::activated, this, [this](int index) {
        const qint32 id = filters_->itemData(index).toInt();
        QuilApplication::RunCommand([this, id] { doc_.OnFilterSelected(id); });
    });
    connect(filterOn_, &QToolButton::clicked, this, [this](bool checked) {
        QuilApplication::RunCommand([this, checked] { doc_.OnFilterSwitch(checked); });
        filterOn_->setChecked(doc_.List().FilterOn());
    });
    connect(myDefects_, &QToolButton::clicked, this, [this](bool checked) {
        QuilApplication::RunCommand([this, checked] { doc_.OnMyDefectsSwitch(checked); });
        myDefects_->setChecked(doc_.List().MyDefects());
    });
}

void CMyDialogBar::FillViews() {
    Fill(views_, doc_.List().ViewEntries(), doc_.List().ViewId());
}

void CMyDialogBar::FillFilters() {
    Fill(filters_, doc_.List().FilterEntries(), doc_.List().FilterId());
    const QSignalBlocker blocker(filterOn_);
    filterOn_->setChecked(doc_.List().FilterOn());
    myDefects_->setChecked(doc_.List().MyDefects());
}

} // namespace quil
