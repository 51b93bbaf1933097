#include "search/StripSuggestions.h"

#include "core/EngineListModel.h"
#include "search/HistoryListModel.h"
#include "search/SuggestionList.h"
#include "search/SuggestionSource.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>
#include <utility>

using namespace modSearch;

StripSuggestions::StripSuggestions(QWidget* strip, QComboBox* searchBox, HistoryListModel& history,
                                   QComboBox* engineBox, const EngineListModel& engines,
                                   Hooks hooks)
    : QObject(strip), strip_(strip), searchBox_(searchBox), history_(history),
      engineBox_(engineBox), engines_(engines), hooks_(std::move(hooks)) {
    connect(searchBox_->lineEdit(), &QLineEdit::textEdited, this,
            &StripSuggestions::SearchBoxEdited);
    // Suggestions of one engine are no use for another.
    connect(engineBox_, &QComboBox::currentIndexChanged, this, &StripSuggestions::Close);
    // The earlier matches stand only while the history's rows do.
    const auto forgetMatches = [this] { historyMatch_.valid = false; };
    connect(&history_, &QAbstractItemModel::modelReset, this, forgetMatches);
    connect(&history_, &QAbstractItemModel::rowsInserted, this, forgetMatches);
    connect(&history_, &QAbstractItemModel::rowsRemoved, this, forgetMatches);
}

StripSuggestions::Target StripSuggestions::TargetFor(const QString& typed) const {
    // The engine the search would go to: a keyword's in front of the words (asked for the
    // words after it), else the one chosen in the box; none for the Website item.
    if (const std::optional<KeywordSearch> keyword = FindKeywordSearch(typed))
        return {&Engines.at(keyword->EngineIndex), keyword->Words};
    const int index = engines_.EngineIndex(engineBox_->currentIndex());
    if (index < 0 || index >= Engines.size())
        return {};
    return {&Engines.at(index), typed};
}

// The list and its source are made when the user first types with suggestions on: most
// users never tick them, and a start does not pay for a list view it never shows.
void StripSuggestions::MakeList() {
    if (list_)
        return;
    source_ = new SuggestionSource(this);
    list_ = new SuggestionList(searchBox_, strip_);
    connect(source_, &SuggestionSource::Answered, this, &StripSuggestions::Answered);
    connect(list_, &SuggestionList::Picked, this, [this](const QString& entry) {
        searchBox_->lineEdit()->setText(entry);
        hooks_.search();
    });
}

SuggestionList& StripSuggestions::List() {
    MakeList();
    return *list_;
}

QString StripSuggestions::Highlighted() const {
    return list_ ? list_->Highlighted() : QString();
}

void StripSuggestions::SearchBoxEdited(const QString& text) {
    MatchCompleterToSetting();
    if (!AppSettings.ShowSuggestions) {
        Close();
        return;
    }
    if (text.isEmpty()) {
        Close();
        return;
    }
    MakeList();
    const Target target = TargetFor(text);
    source_->TextTyped(target.words, target.engine);
    list_->ShowEntries(HistoryStartingWith(text), {});
}

void StripSuggestions::Answered(const QString& text, const QStringList& suggestions) {
    // Shown only while the box still holds what was asked for and the strip is in front.
    const QString typed = searchBox_->currentText();
    if (!list_ || !AppSettings.ShowSuggestions || !hooks_.stripInFront() ||
        TargetFor(typed).words != text)
        return;
    list_->ShowEntries(HistoryStartingWith(typed), suggestions);
}

QStringList StripSuggestions::HistoryStartingWith(const QString& text) {
    const auto entry = [this](int row) { return history_.data(history_.index(row)).toString(); };
    // A text that goes on from the last one: its matches are among the last matches, and
    // the scan goes on where the last one stopped. Typing forward then decodes a few
    // entries per key, not every entry up to the tenth match.
    QList<int> rows;
    int row = 0;
    if (historyMatch_.valid && text.startsWith(historyMatch_.text)) {
        for (int matched : std::as_const(historyMatch_.rows)) {
            if (entry(matched).startsWith(text))
                rows.append(matched);
        }
        row = historyMatch_.scannedTo;
    }
    const int count = history_.rowCount();
    for (; row < count && rows.size() < SuggestionList::MaxHistoryRows; ++row) {
        if (entry(row).startsWith(text))
            rows.append(row);
    }
    historyMatch_ = {true, text, rows, row};
    QStringList found;
    shownHistoryRows_.clear();
    for (int matched : std::as_const(rows)) {
        const QString earlier = entry(matched);
        if (!found.contains(earlier)) {
            found.append(earlier);
            shownHistoryRows_.append(matched);
        }
    }
    return found;
}

bool StripSuggestions::RemoveHighlightedEarlierSearch() {
    if (!list_)
        return false;
    SuggestionList& list = *list_;
    const int highlighted = list.HighlightedRow();
    // A suggestion is the engine's, not the user's: only an earlier search is taken out.
    if (!list.isVisible() || highlighted < 0 || highlighted >= list.FirstSuggestionRow() ||
        highlighted >= shownHistoryRows_.size())
        return false;
    const QStringList suggestions = list.Entries().mid(list.FirstSuggestionRow());
    // The field keeps what it shows, as in the box's own list (RemoveHighlightedEntry).
    QLineEdit* field = searchBox_->lineEdit();
    const QString typed = field->text();
    const int cursor = field->cursorPosition();
    history_.RemoveRow(shownHistoryRows_.at(highlighted));
    if (field->text() != typed) {
        field->setText(typed);
        field->setCursorPosition(cursor);
    }
    // The list stays open on the entry that took the removed one's place.
    list.ShowEntries(HistoryStartingWith(typed), suggestions);
    list.HighlightRow(std::min(highlighted, int(list.Entries().size()) - 1));
    return true;
}

void StripSuggestions::Close() {
    if (!list_)
        return;
    source_->Stop();
    if (list_->isVisible())
        list_->Close();
}

bool StripSuggestions::HandleKey(QKeyEvent* key) {
    if (!list_ || !list_->isVisible() || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return list_->HandleKey(key->key());
}

void StripSuggestions::MatchCompleterToSetting() {
    const bool on = AppSettings.ShowSuggestions;
    if (on == completerForSuggestions_)
        return;
    completerForSuggestions_ = on;
    if (on && !noCompletions_)
        noCompletions_ = new QStringListModel(this);
    // An empty model: the completer stays (Enter and Shift+Delete in its list are watched)
    // but has nothing to offer, as the list offers the earlier searches instead.
    searchBox_->completer()->setModel(on ? noCompletions_ : searchBox_->model());
}
