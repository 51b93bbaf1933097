// Suggestions while typing, when the user has ticked them in the options: the list under
// the search box (SuggestionList) with the earlier searches that start with the typed text
// and what the chosen engine suggests for it (SuggestionSource). With the setting off none
// of this runs and nothing leaves the computer, and the search box's own completer offers
// the earlier searches.

#include "core/modSearch.h"
#include "search/HistoryListModel.h"
#include "search/SuggestionList.h"
#include "search/SuggestionSource.h"
#include "search/frmSearch.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>
#include <utility>

using namespace modSearch;

void frmSearch::BuildSuggestions() {
    connect(cboHistory->lineEdit(), &QLineEdit::textEdited, this, &frmSearch::SearchBoxEdited);
    // Suggestions of one engine are no use for another.
    connect(cboEngines, &QComboBox::currentIndexChanged, this, &frmSearch::CloseSuggestions);
    // The earlier matches stand only while the history's rows do.
    const auto forgetMatches = [this] { historyMatch_.valid = false; };
    QAbstractItemModel* rows = HistoryModel();
    connect(rows, &QAbstractItemModel::modelReset, this, forgetMatches);
    connect(rows, &QAbstractItemModel::rowsInserted, this, forgetMatches);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, forgetMatches);
}

frmSearch::SuggestionTarget frmSearch::SuggestionTargetFor(const QString& typed) const {
    // The engine the search would go to: a keyword's in front of the words (asked for the
    // words after it), else the one chosen in the box; none for the Website item.
    if (const std::optional<KeywordSearch> keyword = FindKeywordSearch(typed))
        return {&Engines.at(keyword->EngineIndex), keyword->Words};
    const int index = EngineIndexOfEntry(cboEngines->currentIndex());
    if (index < 0 || index >= Engines.size())
        return {};
    return {&Engines.at(index), typed};
}

// The list and its source are made when the user first types with suggestions on: most
// users never tick them, and a start does not pay for a list view it never shows.
void frmSearch::MakeSuggestionList() {
    if (suggestionList_)
        return;
    suggestionSource_ = new SuggestionSource(this);
    suggestionList_ = new SuggestionList(cboHistory, this);
    connect(suggestionSource_, &SuggestionSource::Answered, this, &frmSearch::SuggestionsAnswered);
    connect(suggestionList_, &SuggestionList::Picked, this, [this](const QString& entry) {
        cboHistory->lineEdit()->setText(entry);
        cmdSearch_Click();
    });
}

SuggestionList& frmSearch::Suggestions() {
    MakeSuggestionList();
    return *suggestionList_;
}

void frmSearch::SearchBoxEdited(const QString& text) {
    MatchCompleterToSetting();
    if (!AppSettings.ShowSuggestions) {
        CloseSuggestions();
        return;
    }
    if (text.isEmpty()) {
        CloseSuggestions();
        return;
    }
    MakeSuggestionList();
    const SuggestionTarget target = SuggestionTargetFor(text);
    suggestionSource_->TextTyped(target.words, target.engine);
    suggestionList_->ShowEntries(HistoryStartingWith(text), {});
}

void frmSearch::SuggestionsAnswered(const QString& text, const QStringList& suggestions) {
    // Shown only while the box still holds what was asked for and the strip is in front.
    const QString typed = cboHistory->currentText();
    if (!suggestionList_ || !AppSettings.ShowSuggestions || !isVisible() || IsPutAway() ||
        SuggestionTargetFor(typed).words != text)
        return;
    suggestionList_->ShowEntries(HistoryStartingWith(typed), suggestions);
}

QStringList frmSearch::HistoryStartingWith(const QString& text) {
    const HistoryListModel* model = HistoryModel();
    const auto entry = [model](int row) { return model->data(model->index(row)).toString(); };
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
    const int count = model->rowCount();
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

bool frmSearch::RemoveHighlightedEarlierSearch() {
    if (!suggestionList_)
        return false;
    SuggestionList& list = *suggestionList_;
    const int highlighted = list.HighlightedRow();
    // A suggestion is the engine's, not the user's: only an earlier search is taken out.
    if (!list.isVisible() || highlighted < 0 || highlighted >= list.FirstSuggestionRow() ||
        highlighted >= shownHistoryRows_.size())
        return false;
    const QStringList suggestions = list.Entries().mid(list.FirstSuggestionRow());
    // The field keeps what it shows, as in the box's own list (RemoveHighlightedEntry).
    QLineEdit* field = cboHistory->lineEdit();
    const QString typed = field->text();
    const int cursor = field->cursorPosition();
    HistoryModel()->RemoveRow(shownHistoryRows_.at(highlighted));
    if (field->text() != typed) {
        field->setText(typed);
        field->setCursorPosition(cursor);
    }
    // The list stays open on the entry that took the removed one's place.
    list.ShowEntries(HistoryStartingWith(typed), suggestions);
    list.HighlightRow(std::min(highlighted, int(list.Entries().size()) - 1));
    return true;
}

void frmSearch::CloseSuggestions() {
    if (!suggestionList_)
        return;
    suggestionSource_->Stop();
    if (suggestionList_->isVisible())
        suggestionList_->Close();
}

bool frmSearch::SuggestionListKey(QKeyEvent* key) {
    if (!suggestionList_ || !suggestionList_->isVisible() || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return suggestionList_->HandleKey(key->key());
}

void frmSearch::MatchCompleterToSetting() {
    const bool on = AppSettings.ShowSuggestions;
    if (on == completerForSuggestions_)
        return;
    completerForSuggestions_ = on;
    if (on && !noCompletions_)
        noCompletions_ = new QStringListModel(this);
    // An empty model: the completer stays (Enter and Shift+Delete in its list are watched)
    // but has nothing to offer, as the list offers the earlier searches instead.
    cboHistory->completer()->setModel(on ? noCompletions_ : cboHistory->model());
}
