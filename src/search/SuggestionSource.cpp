#include "search/SuggestionSource.h"

#include "core/Suggestions.h"
#include "platform/WebAccess.h"

#include <QUrl>

using namespace modSearch;

SuggestionSource::SuggestionSource(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &SuggestionSource::Ask);
}

SuggestionSource::~SuggestionSource() {
    Stop();
}

bool SuggestionSource::MayAsk(const QString& text, const SearchEngine* engine) {
    return engine && !engine->SuggestUrl.isEmpty() && text.trimmed().size() >= MinSuggestionText &&
           !LooksLikeAddressOrPath(text);
}

void SuggestionSource::TextTyped(const QString& text, const SearchEngine* engine) {
    CancelRequest(); // it asked for an earlier text
    if (!MayAsk(text, engine)) {
        quiet_.stop();
        text_.clear();
        return;
    }
    // The address is made when the pause is over: a key costs no more than it must. The
    // engine is kept whole, as the list of engines may change meanwhile.
    engine_ = *engine;
    text_ = text;
    lastKey_.start();
    // A running pause is not restarted on every key (the timer would be taken off the
    // event loop and put back each time): when it ends, Ask waits out what is left.
    if (!quiet_.isActive())
        quiet_.start(QuietMs);
}

void SuggestionSource::Stop() {
    quiet_.stop();
    text_.clear();
    CancelRequest();
}

void SuggestionSource::CancelRequest() {
    if (!asking_)
        return;
    asking_ = false;
    // A fetcher exists once a request has gone out: Network() loads nothing here.
    if (platform::net::Fetcher* fetcher = modSearch::Network())
        fetcher->Cancel(request_);
}

void SuggestionSource::Ask() {
    // A key came during the pause: the pause runs on from that key.
    if (const qint64 left = QuietMs - lastKey_.elapsed(); left > 0) {
        quiet_.start(int(left));
        return;
    }
    const QString address = SuggestAddress(engine_, text_);
    const QUrl url(address, QUrl::StrictMode);
    // The module is loaded here, on the first request the user's typing makes, not before.
    platform::net::Fetcher* fetcher =
        !address.isEmpty() && url.isValid() ? modSearch::Network() : nullptr;
    if (!fetcher)
        return;
    platform::net::Limits limits;
    limits.timeoutMs = AnswerMs;
    limits.maxBytes = MaxSuggestionAnswerBytes;
    const QString sent = text_;
    const quint64 serial = ++serial_;
    asking_ = true;
    asked_.start();
    // The request's number is known only once Get returns; the handler runs later, never
    // inside Get.
    request_ = fetcher->Get(url, limits, [this, sent, serial](const platform::net::Reply& reply) {
        if (!asking_ || serial != serial_)
            return; // stopped, or the answer to an earlier request
        asking_ = false;
        if (asked_.elapsed() > AnswerMs || reply.outcome != platform::net::Reply::Outcome::Received)
            return;
        if (const std::optional<QStringList> suggestions = ParseSuggestions(reply.body, sent))
            emit Answered(sent, *suggestions);
    });
}
