/*
 * Runs the bar above the list: view and filter selectors, the filter switch, the "My defects"
 * switch and a quick search field, all acting on the document's list controller. User choices go
 * to the controller under QuilApplication::RunCommand. The controller's viewComboChanged and
 * filterComboChanged signals refill the selectors and reset the switches. The search runs after a
 * pause in typing, at once when the field empties, or on Enter and Down. Enter and Down also move
 * to the first hit and emit leftForList.
 */
#include "MyDialogBar.h"

#include "document/DefectDoc.h"
#include "ui/common/QuilApplication.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace quil {
namespace {

// Signals are blocked while the combo is cleared and refilled. If the current id is not among the
// entries, findData gives -1 and the combo shows no selection.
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

// A pause this long after the last key runs the search typed so far.
constexpr int kSearchPauseMs = 500;

} // namespace

CMyDialogBar::CMyDialogBar(CDefectDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc), views_(new QComboBox(this)), filters_(new QComboBox(this)),
      filterOn_(PushLikeSwitch(QStringLiteral("On"), QStringLiteral("filterOn"), this)),
      myDefects_(PushLikeSwitch(QStringLiteral("My defects"), QStringLiteral("myDefects"), this)),
      search_(new QLineEdit(this)), searchPause_(new QTimer(this)) {
    setObjectName(QStringLiteral("dialogBar"));
    views_->setObjectName(QStringLiteral("viewCombo"));
    filters_->setObjectName(QStringLiteral("filterCombo"));
    // Narrow enough for the window at scale 2 on a screen 1280 pixels wide; the layout gives
    // the selectors and the search the room a wider window has.
    views_->setMinimumContentsLength(8);
    filters_->setMinimumContentsLength(10);
    views_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    filters_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    auto* viewLabel = new QLabel(QStringLiteral("View:"), this);
    viewLabel->setBuddy(views_);
    auto* filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    filterLabel->setBuddy(filters_);
    layout->addWidget(viewLabel);
    layout->addWidget(views_, 2);
    layout->addSpacing(6);
    layout->addWidget(filterLabel);
    layout->addWidget(filters_, 3);
    layout->addWidget(filterOn_);
    layout->addSpacing(6);
    layout->addWidget(myDefects_);
    layout->addSpacing(6);
    layout->addWidget(search_, 3);

    search_->setObjectName(QStringLiteral("quickSearch"));
    search_->setPlaceholderText(QStringLiteral("Search (Ctrl+F)"));
    search_->setToolTip(QStringLiteral(
        "Shows the defects whose subject, description, comments, versions or history contain "
        "every word typed here. A short pause searches; Enter or Down goes to the first defect "
        "found; Escape shows the whole list."));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(80);
    // The filter takes Escape and Down from the search field before the field handles them.
    search_->installEventFilter(this);
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(kSearchPauseMs);
    // textEdited fires only on user edits, so each key restarts the single-shot pause and the
    // search runs 500 ms after the last one.
    connect(search_, &QLineEdit::textEdited, searchPause_, qOverload<>(&QTimer::start));
    connect(searchPause_, &QTimer::timeout, this, &CMyDialogBar::Search);
    connect(search_, &QLineEdit::returnPressed, this, &CMyDialogBar::GoToFirstHit);
    // The clear button empties the field without a key: the whole list comes back at once.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            Search();
    });
    // With window context, Ctrl+F reaches the field from any control in the main window.
    auto* findShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    findShortcut->setContext(Qt::WindowShortcut);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });

    connect(&doc_.List(), &ListController::viewComboChanged, this, &CMyDialogBar::FillViews);
    connect(&doc_.List(), &ListController::filterComboChanged, this, &CMyDialogBar::FillFilters);
    // activated fires only on a user's choice, never from Fill, so refilling does not send a
    // choice back to the controller.
    connect(views_, &QComboBox::activated, this, [this](int index) {
        const qint32 id = views_->itemData(index).toInt();
        QuilApplication::RunCommand([this, id] { doc_.List().ChooseView(id); });
    });
    connect(filters_, &QComboBox::activated, this, [this](int index) {
        const qint32 id = filters_->itemData(index).toInt();
        QuilApplication::RunCommand([this, id] { doc_.List().ChooseFilter(id); });
    });
    connect(filterOn_, &QToolButton::clicked, this, [this](bool checked) {
        QuilApplication::RunCommand([this, checked] { doc_.List().SwitchFilter(checked); });
        // The switch is reset from the controller's state, so a refused or failed switch shows
        // what is really in force.
        filterOn_->setChecked(doc_.List().State().FilterOn());
    });
    connect(myDefects_, &QToolButton::clicked, this, [this](bool checked) {
        QuilApplication::RunCommand([this, checked] { doc_.List().SwitchMyDefects(checked); });
        myDefects_->setChecked(doc_.List().State().MyDefects());
    });
}

void CMyDialogBar::Search() {
    // Stopping the pending pause keeps Enter or Down from searching a second time when the timer
    // fires.
    searchPause_->stop();
    const QString text = search_->text().trimmed();
    // The comparison uses trimmed text, so "bug " after "bug" does not search again. searched_ is
    // set before the search runs, so the same text is not retried after a failure.
    if (text == searched_)
        return;
    searched_ = text;
    QuilApplication::RunCommand([this, text] { doc_.List().Search(text); });
}

void CMyDialogBar::GoToFirstHit() {
    Search();
    // With no hits the focus stays in the field and leftForList is not emitted.
    if (doc_.List().Model().rowCount() == 0)
        return;
    QuilApplication::RunCommand([this] { doc_.List().MoveTo(ListController::Move::First); });
    emit leftForList();
}

bool CMyDialogBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != search_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Escape in an empty field is passed on for default handling.
    if (key == Qt::Key_Escape && !search_->text().isEmpty()) {
        search_->clear(); // searches again through textChanged
        return true;
    }
    // Down always leaves for the first hit, even when the field is empty.
    if (key == Qt::Key_Down) {
        GoToFirstHit();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CMyDialogBar::FillViews() {
    Fill(views_, doc_.List().State().ViewEntries(), doc_.List().State().ViewId());
}

void CMyDialogBar::FillFilters() {
    Fill(filters_, doc_.List().State().FilterEntries(), doc_.List().State().FilterId());
    // setChecked does not emit clicked, so updating the switches here does not send their state
    // back to the controller.
    const QSignalBlocker blocker(filterOn_);
    filterOn_->setChecked(doc_.List().State().FilterOn());
    myDefects_->setChecked(doc_.List().State().MyDefects());
}

} // namespace quil
