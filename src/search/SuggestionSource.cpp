#include "search/SuggestionSource.h"

#include "core/Suggestions.h"
#include "platform/WebAccess.h"

#include <QUrl>

using namespace modSearch;

SuggestionSource::SuggestionSource(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(QuietMs);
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
    Stop();
    if (!MayAsk(text, engine))
        return;
    address_ = SuggestAddress(*engine, text);
    if (address_.isEmpty())
        return;
    text_ = text;
    quiet_.start();
}

void SuggestionSource::Stop() {
    quiet_.stop();
    if (!asking_)
        return;
    asking_ = false;
    // A fetcher exists once a request has gone out: Network() loads nothing here.
    if (platform::web::Fetcher* fetcher = platform::web::Network())
        fetcher->Cancel(request_);
}

void SuggestionSource::Ask() {
    const QUrl url(address_, QUrl::StrictMode);
    // The module is loaded here, on the first request the user's typing makes, not before.
    platform::web::Fetcher* fetcher = url.isValid() ? platform::web::Network() : nullptr;
    if (!fetcher)
        return;
    platform::web::Limits limits;
    limits.timeoutMs = AnswerMs;
    limits.maxBytes = MaxSuggestionAnswerBytes;
    const QString sent = text_;
    const quint64 serial = ++serial_;
    asking_ = true;
    asked_.start();
    // The request's number is known only once Get returns; the handler runs later, never
    // inside Get.
    request_ = fetcher->Get(url, limits, [this, sent, serial](const platform::web::Reply& reply) {
        if (!asking_ || serial != serial_)
            return; // stopped, or the answer to an earlier request
        asking_ = false;
        if (asked_.elapsed() > AnswerMs || reply.outcome != platform::web::Reply::Outcome::Received)
            return;
        if (const std::optional<QStringList> suggestions = ParseSuggestions(reply.body, sent))
            emit Answered(sent, *suggestions);
    });
}
