#pragma once

// Asks an engine's suggestion address for the text typed in the search box: once the user
// has stopped typing for QuietMs, one request at a time through the program's fetcher
// (platform/WebAccess.h), and nothing at all for a text that is too short or looks like an
// address or a file path. A request that fails, answers late or answers something else is
// silent: the user only sees fewer entries in the list.

#include "core/modSearch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

class SuggestionSource final : public QObject {
    Q_OBJECT

  public:
    // The pause after the last key before a text is sent.
    static constexpr int QuietMs = 150;
    // An answer later than this after its request is dropped.
    static constexpr int AnswerMs = 1500;

    explicit SuggestionSource(QObject* parent = nullptr);
    ~SuggestionSource() override;

    // The search box's text has changed by the user's hand; `engine` is the one the search
    // would go to (null for the Website item). Stops what was waiting or asked before.
    void TextTyped(const QString& text, const modSearch::SearchEngine* engine);
    // Nothing waits and nothing is asked any more; no Answered comes for what was.
    void Stop();
    // Whether `text` may be sent to `engine`'s suggestion address at all.
    static bool MayAsk(const QString& text, const modSearch::SearchEngine* engine);

  signals:
    // The kept suggestions (core/Suggestions.h) for `text`, the text as it was typed.
    void Answered(const QString& text, const QStringList& suggestions);

  private:
    void Ask();
    void CancelRequest();

    QTimer quiet_;
    QElapsedTimer lastKey_;
    QString text_;                   // the text waiting or asked for; empty: none
    modSearch::SearchEngine engine_; // the engine it is for
    quint64 request_ = 0;            // the fetcher's number of the request asked
    quint64 serial_ = 0;             // counts the requests: an answer names the one it belongs to
    bool asking_ = false;
    QElapsedTimer asked_;
};
