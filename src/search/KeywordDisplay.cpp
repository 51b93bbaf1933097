/*
 * Switches the engine box to a keyword's engine on each text change and back afterwards. The
 * user's own entry is saved on the way in and restored on the way out, with keywordShown_ telling
 * which of the two the box shows.
 */
#include "search/KeywordDisplay.h"

#include "core/EngineListModel.h"
#include "core/modSearch.h"

#include <QComboBox>
#include <QLineEdit>

KeywordDisplay::KeywordDisplay(QComboBox* searchBox, QComboBox* engineBox,
                               const EngineListModel& engines)
    : QObject(engineBox), searchBox_(searchBox), engineBox_(engineBox), engines_(engines) {
    // Qt emits activated only for a user's pick, not for setCurrentIndex, so the switches made
    // here don't come back as choices.
    connect(engineBox_, &QComboBox::activated, this, [this](int entry) {
        if (keywordShown_) {
            chosenEntry_ = entry;
            keywordShown_ = false;
            ShowKeywordEngine();
        }
    });
    connect(searchBox_->lineEdit(), &QLineEdit::textChanged, this,
            &KeywordDisplay::ShowKeywordEngine);
}

void KeywordDisplay::Choose(int entry) {
    keywordShown_ = false;
    engineBox_->setCurrentIndex(entry);
    ShowKeywordEngine();
}

void KeywordDisplay::ShowKeywordEngine() {
    const std::optional<modSearch::KeywordSearch> keyword =
        modSearch::FindKeywordSearch(searchBox_->currentText());
    const int row = keyword ? engines_.RowOf(keyword->EngineIndex) : -1;
    if (row < 0) {
        ShowChosenEngine();
        return;
    }
    // Saved only on the first switch: at the next keystroke the box already shows the keyword's
    // row, which would overwrite the user's choice.
    if (!keywordShown_) {
        chosenEntry_ = engineBox_->currentIndex();
        keywordShown_ = true;
    }
    engineBox_->setCurrentIndex(row);
}

void KeywordDisplay::ShowChosenEngine() {
    if (!keywordShown_)
        return;
    keywordShown_ = false;
    engineBox_->setCurrentIndex(chosenEntry_);
}
