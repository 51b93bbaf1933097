// bench_suggest [ROUNDS]
//
// Suggestions while typing, in two figures, on the real strip (Qt's offscreen platform, the
// fakes of tests/support for the shell, the boxes and the window system) with 1,000 history
// entries:
//  - a keystroke's own work: the time the strip takes to handle one typed key (the field,
//    the completer or the list, the pause restarted), with suggestions off and on, the two
//    interleaved round by round; the request itself goes out later and is not part of it;
//  - from answer to list: the real network fetcher asks a loopback server in a thread of
//    this program that answers at once; the time from the server's writing its answer to
//    the list under the search box being shown.
// It prints the medians and the ratio on/off; it asserts nothing.

#include "FakeFetcher.h"
#include "Fakes.h"
#include "core/modSearch.h"
#include "platform/network/NetworkFetcher.h"
#include "search/SuggestionList.h"
#include "search/frmSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Answers every request on 127.0.0.1 with the OpenSearch form for the text "linux" at
// once, and keeps the time it wrote its answer.
class LoopbackServer {
  public:
    LoopbackServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 16);
        socklen_t size = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        thread_.join();
    }
    int Port() const { return port_; }
    Clock::time_point Answered() const { return answered_.load(); }

  private:
    void Serve() {
        while (!stop_) {
            const int client = ::accept(socket_, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            ssize_t got = 0;
            std::string head;
            while (head.find("\r\n\r\n") == std::string::npos &&
                   (got = ::read(client, request, sizeof request)) > 0)
                head.append(request, size_t(got));
            const std::string body = R"(["linux",["linux mint","linux kernel","linux mint 22"]])";
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                       "Connection: close\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body;
            // The answer's moment is taken as it is written: the program may read it
            // before this thread runs again.
            answered_ = Clock::now();
            if (::write(client, answer.data(), answer.size()) < 0)
                answered_ = Clock::time_point{};
            ::close(client);
        }
    }

    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<Clock::time_point> answered_{};
};

// Notes when the list is shown.
class ShowWatch final : public QObject {
  public:
    Clock::time_point shown{};
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            shown = Clock::now();
        return QObject::eventFilter(watched, event);
    }
};

// Types `text` into the field key by key; returns each key's time in ms.
void TypeKeys(QLineEdit* field, const QString& text, std::vector<double>& times) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        const auto start = Clock::now();
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        times.push_back(Ms(Clock::now() - start));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir folder;
    fakes::FakeProgram program(folder.path());
    LoopbackServer server;
    const auto fetcher = platform::net::CreateNetworkFetcher();
    fakes::InstallNetwork(fetcher.get());

    // 1,000 earlier searches, a few of them starting as the typed text does.
    QByteArray history;
    for (int i = 0; i < 1000; ++i)
        history +=
            (i % 100 == 0 ? "linux entry " : "search number ") + QByteArray::number(i) + "\r\n";
    {
        QFile file(modSearch::HistoryFilePath());
        file.open(QIODevice::WriteOnly);
        file.write(history);
    }
    modSearch::LoadHistory();
    modSearch::SearchEngine engine{QStringLiteral("Bench"), QStringLiteral("http://b.example/?q="),
                                   QString(), modSearch::QueryCharset::Utf8};
    engine.SuggestUrl = QStringLiteral("http://127.0.0.1:%1/s?q={searchTerms}").arg(server.Port());
    modSearch::Engines = {engine};
    modSearch::AppSettings.DefaultEngine = engine.Name;
    modSearch::AppSettings.UseDefaultBrowser = true;
    modSearch::SetMainWindowAccess(
        []() -> modSearch::MainWindowFace& { return frmSearch::Instance(); });
    frmSearch& strip = frmSearch::Instance();
    strip.ShowWindow();
    strip.LoadHistoryList();
    strip.LoadEnginesList();
    QLineEdit* field = strip.cboHistory->lineEdit();
    field->setFocus();
    QApplication::processEvents();

    std::vector<double> off;
    std::vector<double> on;
    for (int round = 0; round < rounds; ++round) {
        for (const bool suggestions : {false, true}) {
            modSearch::AppSettings.ShowSuggestions = suggestions;
            strip.cboHistory->clearEditText();
            strip.Suggestions().Close();
            TypeKeys(field, QStringLiteral("linux"), suggestions ? on : off);
            QApplication::processEvents();
        }
    }
    const double offMs = Median(off);
    const double onMs = Median(on);
    std::printf("keystroke_off_ms=%.4f keystroke_on_ms=%.4f ratio=%.3f keys=%zu\n", offMs, onMs,
                offMs > 0 ? onMs / offMs : 0.0, on.size());
    // The first key of a word scans the history furthest: the mean shows what it adds.
    std::printf("keystroke_mean_off_ms=%.4f keystroke_mean_on_ms=%.4f mean_ratio=%.3f\n", Mean(off),
                Mean(on), Mean(off) > 0 ? Mean(on) / Mean(off) : 0.0);

    // From the answer to the list, with nothing in the history to show before it.
    modSearch::AppSettings.ShowSuggestions = true;
    ShowWatch watch;
    strip.Suggestions().installEventFilter(&watch);
    std::vector<double> latency;
    const int asks = std::min(rounds, 50);
    for (int i = 0; i < asks; ++i) {
        strip.cboHistory->clearEditText();
        strip.Suggestions().Close();
        watch.shown = {};
        const auto before = server.Answered();
        std::vector<double> ignored;
        TypeKeys(field, QStringLiteral("linux"), ignored);
        // No entry starts with "linux" exactly as typed? Some do: the list shows at once
        // with them, so it is closed and the show that counts is the answer's.
        strip.Suggestions().Close();
        watch.shown = {};
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 3000 &&
               (server.Answered() == before || watch.shown == Clock::time_point{}))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (watch.shown != Clock::time_point{} && server.Answered() != before)
            latency.push_back(Ms(watch.shown - server.Answered()));
    }
    std::printf("answer_to_list_ms=%.3f max_ms=%.3f answers=%zu of %d\n", Median(latency),
                latency.empty() ? 0.0 : *std::max_element(latency.begin(), latency.end()),
                latency.size(), asks);
    fakes::InstallNetwork(nullptr);
    return latency.empty() ? 1 : 0;
}
