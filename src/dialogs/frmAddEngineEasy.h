#pragma once

// The engine editor: adds a search engine to Engines, or changes one, from one real search
// done by example (a name, the words searched for and the address that search produced).
// It is opened only by the options dialog, modally and owned by it, and changes Engines
// in memory only; the caller saves and refills its lists when Start returns.

#include "core/modSearch.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dialogs {
struct UrlCut;
}
namespace web {
class EngineFromWebsite;
}

class frmAddEngineEasy : public QDialog {
    Q_OBJECT

  public:
    // Opens the editor modally, owned by `owner`, and returns when it has closed: -1 adds a
    // new engine, any other value edits the Engines entry of that index. An index of no
    // entry opens nothing.
    static void Start(qint16 index, QWidget* owner);

    // The message of a refused append: the engine list already holds 32,767 engines.
    static QString ListFullText();
    // The title of "From website..."'s input box and of its progress window.
    static QString FromWebsiteTitle();

    // Builds the window afresh and runs its load. Start shows it; tests drive it directly.
    explicit frmAddEngineEasy(QWidget* owner);
    ~frmAddEngineEasy() override;

    // Start's work before the dialog is shown: edit mode fills the boxes from the engine.
    // False (and nothing done) for an index of no entry.
    bool Prepare(qint16 index);

    qint16 EditIndex() const { return editIndex; }
    // The engine that OK stores: the edited engine, or a new one, as the name box and the
    // last test or "Advanced..." answer have changed it.
    const modSearch::SearchEngine& Pending() const { return pending; }
    // The icon "From website..." found, stored by OK beside the engine; empty when none.
    const QByteArray& PendingIcon() const { return websiteIcon; }
    // The window that shows a "From website..." fetch half a second after it began; null
    // when none runs.
    QProgressDialog* WebProgress() const { return progress; }

    // The controls under their design names.
    QLabel* lblInstr = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* cmdAdvanced = nullptr;
    QPushButton* cmdFromWebsite = nullptr;
    QLabel* lblMustTest = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblTerms = nullptr;
    QLineEdit* txtTerms = nullptr;
    QPushButton* cmdTest = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtURL = nullptr;
    // The keyword typed in the strip before the words to pick this engine ("w linux").
    QLabel* lblKeyword = nullptr;
    QLineEdit* txtKeyword = nullptr;

    // The message OK shows for a keyword it refuses; empty for one it takes.
    static QString KeywordRefusal(const QString& keyword, const modSearch::KeywordCheck& check);

    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A new engine reads UTF-8 until a test proves otherwise, as today's engines do.
    static modSearch::SearchEngine NewEngine();

    void BuildControls();
    void ArrangeControls();
    void Load();

    void txtName_Change();
    void txtKeyword_Change();
    // A new name or keyword alone: edit mode may store it with the old address parts.
    void NameOrKeywordChanged();
    void txtTermsOrUrl_Change();
    void cmdTest_Click();
    void cmdAdvanced_Click();
    void cmdFromWebsite_Click();
    void OKButton_Click();

    // "From website...": its answer fills the boxes as a search for the test words would.
    void WebsiteEngineFound(const modSearch::SearchEngine& engine, const QByteArray& png);
    void WebsiteEngineFailed(const QString& message);
    // Stops a fetch that runs and closes its progress window.
    void EndWebsiteFetch();
    // Takes address parts the user gave (a test or "Advanced..."). The suggestion address
    // and the icon belong to the site: parts on another host drop them.
    void TakeAddressParts(const dialogs::UrlCut& parts);
    // OK's last step: the icon found on the website, for the engine stored at `index`.
    void SaveWebsiteIcon(qsizetype index);

    // Puts text into the words or the address box and counts it as a change even when the
    // box held it already.
    void SetAddressBoxText(QLineEdit* box, const QString& text);

    qint16 editIndex = -1;
    // An edited engine starts as a copy of itself, with every field it has; a new one as
    // NewEngine() gives it.
    modSearch::SearchEngine pending = NewEngine();
    // The character set an address keeps when its test proves none: the edited engine's
    // own, and UTF-8 for a new engine, since that is what today's engines read.
    modSearch::QueryCharset unprovenCharset = modSearch::QueryCharset::Utf8;
    bool termsOrUrlChanged = false;

    std::unique_ptr<web::EngineFromWebsite> fromWebsite;
    QPointer<QProgressDialog> progress;
    QByteArray websiteIcon;
    // The blank form a test keeps when its sample proves none: the edited engine's own,
    // "+" for a new engine and after "Advanced...", the site's after "From website...".
    modSearch::BlankForm unprovenBlank = modSearch::BlankForm::Plus;
    // Whether a test learns the blank form from the sample: only from an address or words
    // the user typed or a site gave, never from the address the editor itself shows (edit
    // mode, and after "Advanced...", which keeps "+").
    bool learnBlank = true;
};
