#include "dialogs/frmAddEngineEasy.h"

#include "core/modSearch.h"
#include "dialogs/EngineByExample.h"
#include "dialogs/NamedControl.h"
#include "dialogs/NoSeparatorValidator.h"
#include "dialogs/TextFit.h"
#include "dialogs/WebProgress.h"
#include "platform/Dialogs.h"
#include "platform/HelpPage.h"
#include "platform/IconFiles.h"
#include "platform/WebAccess.h"
#include "platform/WindowSystem.h"
#include "web/EngineFromWebsite.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRect>
#include <QVBoxLayout>
#include <algorithm>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Centres the dialog's outer frame on the owner's.
void CenterOver(QWidget* dialog, const QWidget* owner) {
    dialog->adjustSize();
    modSearch::WindowSystem().CentreOn(dialog, owner->frameGeometry());
}

} // namespace

QString frmAddEngineEasy::FromWebsiteTitle() {
    return QStringLiteral("Add Search Engine From Website");
}

QString frmAddEngineEasy::ListFullText() {
    return QStringLiteral("The search engine list is full.  Remove a search engine before "
                          "adding a new one.");
}

void frmAddEngineEasy::Start(qint16 index, QWidget* owner) {
    frmAddEngineEasy dialog(owner);
    if (!dialog.Prepare(index))
        return;
    if (owner)
        CenterOver(&dialog, owner->window());
    dialog.exec();
}

frmAddEngineEasy::frmAddEngineEasy(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAddEngineEasy"));
    setWindowTitle(QStringLiteral("Add Search Engine"));
    setModal(true);
    BuildControls();
    Load();
    ArrangeControls();
}

modSearch::SearchEngine frmAddEngineEasy::NewEngine() {
    modSearch::SearchEngine engine;
    engine.Charset = modSearch::QueryCharset::Utf8;
    return engine;
}

frmAddEngineEasy::~frmAddEngineEasy() {
    editIndex = -1;
}

void frmAddEngineEasy::BuildControls() {
    using dialogs::MakeControl;
    lblInstr = MakeControl<QLabel>(this, "lblInstr");
    OKButton = MakeControl<QPushButton>(this, "OKButton", QStringLiteral("OK"));
    CancelButton = MakeControl<QPushButton>(this, "CancelButton", QStringLiteral("Cancel"));
    cmdAdvanced = MakeControl<QPushButton>(this, "cmdAdvanced", QStringLiteral("Advanced..."));
    cmdFromWebsite =
        MakeControl<QPushButton>(this, "cmdFromWebsite", QStringLiteral("From website..."));
    lblMustTest = MakeControl<QLabel>(this, "lblMustTest");
    lblName = MakeControl<QLabel>(this, "lblName", QStringLiteral("Engine Name:"));
    txtName = MakeControl<QLineEdit>(this, "txtName");
    lblTerms = MakeControl<QLabel>(this, "lblTerms", QStringLiteral("Search Terms:"));
    txtTerms = MakeControl<QLineEdit>(this, "txtTerms");
    cmdTest = MakeControl<QPushButton>(this, "cmdTest", QStringLiteral("Test"));
    Label1 = MakeControl<QLabel>(this, "Label1", QStringLiteral("Search URL:"));
    txtURL = MakeControl<QLineEdit>(this, "txtURL");
    lblKeyword = MakeControl<QLabel>(this, "lblKeyword", QStringLiteral("Keyword:"));
    txtKeyword = MakeControl<QLineEdit>(this, "txtKeyword");

    for (QLabel* label : {lblInstr, lblMustTest, lblName, lblTerms, Label1, lblKeyword})
        label->setTextFormat(Qt::PlainText);
    lblInstr->setWordWrap(true);
    lblInstr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The help address in the instructions is worth copying.
    lblInstr->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMustTest->setWordWrap(true);
    lblMustTest->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (QLineEdit* box : {txtName, txtTerms, txtURL, txtKeyword})
        box->setValidator(new dialogs::NoSeparatorValidator(box));
    // Each box is named by the label in front of it, for screen readers too.
    lblName->setBuddy(txtName);
    lblTerms->setBuddy(txtTerms);
    Label1->setBuddy(txtURL);
    lblKeyword->setBuddy(txtKeyword);

    // No default button: Enter presses a button only when that button has the focus.
    for (QPushButton* button : {OKButton, CancelButton, cmdAdvanced, cmdFromWebsite, cmdTest}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    OKButton->setEnabled(false);

    setTabOrder(txtName, txtTerms);
    setTabOrder(txtTerms, txtURL);
    setTabOrder(txtURL, txtKeyword);
    setTabOrder(txtKeyword, cmdTest);
    setTabOrder(cmdTest, OKButton);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, cmdAdvanced);
    setTabOrder(cmdAdvanced, cmdFromWebsite);

    connect(txtName, &QLineEdit::textChanged, this, &frmAddEngineEasy::txtName_Change);
    connect(txtTerms, &QLineEdit::textChanged, this, &frmAddEngineEasy::txtTermsOrUrl_Change);
    connect(txtURL, &QLineEdit::textChanged, this, &frmAddEngineEasy::txtTermsOrUrl_Change);
    connect(txtKeyword, &QLineEdit::textChanged, this, &frmAddEngineEasy::txtKeyword_Change);
    // A sample the user typed teaches the blank form; the editor's own texts do not.
    for (QLineEdit* box : {txtTerms, txtURL})
        connect(box, &QLineEdit::textEdited, this, [this] { learnBlank = true; });
    connect(cmdTest, &QPushButton::clicked, this, &frmAddEngineEasy::cmdTest_Click);
    connect(cmdAdvanced, &QPushButton::clicked, this, &frmAddEngineEasy::cmdAdvanced_Click);
    connect(cmdFromWebsite, &QPushButton::clicked, this, &frmAddEngineEasy::cmdFromWebsite_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmAddEngineEasy::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmAddEngineEasy::reject);

    // Key preview: the dialog sees every key before the control that has the focus.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void frmAddEngineEasy::Load() {
    setWindowIcon(modSearch::MainWindow().WindowIcon());
    lblInstr->setText(dialogs::InstructionText(platform::EngineHelpAddress()));
    lblMustTest->setText(QStringLiteral("You must test the search engine before adding it."));
}

// The design's places, as a grid: the instructions with the button column beside them,
// then the three rows of label and box. Every control gets at least its design size and
// more where this platform's fonts need it, so that no text is cut off.
void frmAddEngineEasy::ArrangeControls() {
    const platform::TwipsScale scale = modSearch::WindowSystem().Twips();

    int buttonWidth = scale.ToPixelsX(1215);
    const auto columnButtons = {OKButton, CancelButton, cmdAdvanced, cmdFromWebsite, cmdTest};
    for (QPushButton* button : columnButtons)
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    for (QPushButton* button : columnButtons)
        button->setMinimumSize(buttonWidth, scale.ToPixelsY(375));
    lblMustTest->setFixedSize(
        dialogs::WrappedLabelSize(lblMustTest, {buttonWidth, scale.ToPixelsY(855)}));
    lblInstr->setFixedSize(dialogs::WrappedLabelSize(lblInstr, scale.ToPixels(QSize(4335, 3375))));
    for (QLabel* label : {lblName, lblTerms, Label1, lblKeyword})
        label->setMinimumSize(scale.ToPixels(QSize(1200, 255)));
    txtName->setMinimumWidth(scale.ToPixelsX(1815));
    txtTerms->setMinimumWidth(scale.ToPixelsX(1815));
    txtKeyword->setMinimumWidth(scale.ToPixelsX(1815));
    txtURL->setMinimumWidth(scale.ToPixelsX(4575));

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(scale.ToPixelsY(105));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(cmdAdvanced);
    buttons->addWidget(cmdFromWebsite);
    buttons->addStretch(1);
    buttons->addWidget(lblMustTest);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(scale.ToPixelsX(120), scale.ToPixelsY(120), scale.ToPixelsX(135),
                             scale.ToPixelsY(150));
    // A little room between each label and its box, which the design let touch.
    grid->setHorizontalSpacing(scale.ToPixelsX(60));
    grid->setVerticalSpacing(scale.ToPixelsY(195));
    // Columns: labels, short boxes, the rest of the instructions, a gap, the buttons.
    grid->setColumnMinimumWidth(0, scale.ToPixelsX(1200));
    grid->setColumnMinimumWidth(1, scale.ToPixelsX(1815));
    grid->setColumnMinimumWidth(3, scale.ToPixelsX(225));
    grid->addWidget(lblInstr, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(buttons, 0, 4, 2, 1);
    grid->addWidget(lblName, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(txtName, 1, 1);
    grid->addWidget(lblTerms, 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(txtTerms, 2, 1);
    grid->addWidget(cmdTest, 2, 4);
    grid->addWidget(Label1, 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(txtURL, 3, 1, 1, 4);
    // The keyword gets a row of its own under the address, where nothing of the design was.
    grid->addWidget(lblKeyword, 4, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(txtKeyword, 4, 1);
    grid->setColumnStretch(2, 1);
}

bool frmAddEngineEasy::Prepare(qint16 index) {
    if (index != -1 && (index < 0 || index >= modSearch::Engines.size()))
        return false;
    editIndex = index;
    if (index != -1) {
        const modSearch::SearchEngine engine = modSearch::Engines.at(index);
        txtName->setText(engine.Name);
        txtKeyword->setText(engine.Keyword);
        txtTerms->setText(dialogs::TestWords);
        txtURL->setText(dialogs::TestAddress(engine));
        pending = engine;
        unprovenCharset = engine.Charset;
        unprovenBlank = engine.Blank;
        learnBlank = false;
        termsOrUrlChanged = false;
        OKButton->setEnabled(false);
    }
    txtName->setFocus();
    return true;
}

bool frmAddEngineEasy::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().contains(QLatin1Char('|')))
            return true;
        // A button with the focus is pressed by Enter, as no button is the default.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAddEngineEasy::NameOrKeywordChanged() {
    // In add mode only a successful test enables OK; in edit mode a new name or keyword
    // alone may be stored with the engine's old address parts, unless those are being
    // changed.
    if (editIndex != -1)
        OKButton->setEnabled(!termsOrUrlChanged);
}

void frmAddEngineEasy::txtName_Change() {
    NameOrKeywordChanged();
    pending.Name = txtName->text();
}

void frmAddEngineEasy::txtKeyword_Change() {
    NameOrKeywordChanged();
    pending.Keyword = txtKeyword->text();
}

void frmAddEngineEasy::txtTermsOrUrl_Change() {
    OKButton->setEnabled(false);
    termsOrUrlChanged = true;
}

void frmAddEngineEasy::cmdTest_Click() {
    pending.Name = txtName->text();
    const QString address = txtURL->text();
    const QString words = txtTerms->text();
    // Every character gives at least one encoded character: no words, no encoded words.
    if (words.isEmpty()) {
        modSearch::ShowMessage(this,
                               QStringLiteral("You must enter at least one valid search term."),
                               QString(), MsgIcon::Critical);
        return;
    }
    const std::optional<dialogs::WordsInAddress> found =
        dialogs::FindWordsInAddress(address, words);
    if (!found) {
        modSearch::ShowMessage(this,
                               QStringLiteral("The search terms were not found in the search url."),
                               QString(), MsgIcon::Critical);
        return;
    }
    TakeAddressParts(found->Parts);
    pending.Charset = found->Proven.value_or(unprovenCharset);
    pending.Blank = learnBlank ? found->ProvenBlank.value_or(unprovenBlank) : unprovenBlank;
    // The form found is the words in the engine's character set. The test always uses the
    // default browser, whichever browser the options name.
    const qint16 result = modSearch::OpenInDefaultBrowser(
        this, pending.UrlPrefix + found->EncodedWords + pending.UrlSuffix, 0);
    if (result > 32)
        OKButton->setEnabled(true);
}

void frmAddEngineEasy::cmdAdvanced_Click() {
    platform::Dialogs* dialogs = modSearch::CurrentServices().dialogs;
    if (!dialogs)
        return;
    for (;;) {
        const QString answer = dialogs->InputBox(
            this, dialogs::AdvancedPrompt(), QStringLiteral("Add New Search Engine"), QString());
        const dialogs::AdvancedResult result = dialogs::ReadAdvancedAnswer(answer);
        if (result.Verdict == dialogs::AdvancedVerdict::Blank)
            return;
        if (result.Verdict == dialogs::AdvancedVerdict::Malformed) {
            modSearch::ShowMessage(
                this, QStringLiteral("The URL was not formatted correctly.  Please try again."),
                QString(), MsgIcon::Exclamation);
            continue;
        }
        TakeAddressParts(result.Parts);
        // An address typed by hand proves no character set, and keeps "+" for a blank.
        pending.Charset = unprovenCharset;
        pending.Blank = modSearch::BlankForm::Plus;
        unprovenBlank = modSearch::BlankForm::Plus;
        // The new address parts must pass a test before OK, even when the boxes end up
        // showing what they showed before.
        SetAddressBoxText(txtTerms, dialogs::TestWords);
        SetAddressBoxText(txtURL, dialogs::TestAddress(pending));
        learnBlank = false;
        return;
    }
}

void frmAddEngineEasy::TakeAddressParts(const dialogs::UrlCut& parts) {
    if (QUrl(parts.Prefix).host() != QUrl(pending.UrlPrefix).host()) {
        pending.SuggestUrl.clear();
        pending.IconFile.clear();
        websiteIcon.clear();
    }
    pending.UrlPrefix = parts.Prefix;
    pending.UrlSuffix = parts.Suffix;
}

void frmAddEngineEasy::cmdFromWebsite_Click() {
    platform::Dialogs* dialogs = modSearch::CurrentServices().dialogs;
    if (!dialogs || fromWebsite)
        return;
    const QString answer =
        dialogs->InputBox(this,
                          QStringLiteral("Type the address of the website whose search engine "
                                         "you want to add, or of one of its pages:"),
                          FromWebsiteTitle(), QString());
    if (modSearch::IsBlank(answer))
        return;
    QString whyNot;
    platform::net::Fetcher* network = modSearch::Network(&whyNot);
    if (!network) {
        modSearch::ShowMessage(this,
                               QStringLiteral("Seekstrip cannot reach the web: %1.").arg(whyNot),
                               QString(), MsgIcon::Critical);
        return;
    }
    fromWebsite = std::make_unique<web::EngineFromWebsite>(*network);
    connect(fromWebsite.get(), &web::EngineFromWebsite::Found, this,
            &frmAddEngineEasy::WebsiteEngineFound);
    connect(fromWebsite.get(), &web::EngineFromWebsite::Failed, this,
            &frmAddEngineEasy::WebsiteEngineFailed);
    progress = dialogs::ShowWebProgress(this, FromWebsiteTitle(), answer.trimmed());
    connect(progress, &QProgressDialog::canceled, this, &frmAddEngineEasy::EndWebsiteFetch);
    fromWebsite->Start(answer);
}

void frmAddEngineEasy::EndWebsiteFetch() {
    // Later: this may run inside a signal of either object.
    if (fromWebsite) {
        fromWebsite->Cancel();
        fromWebsite.release()->deleteLater();
    }
    if (progress) {
        progress->disconnect(this);
        dialogs::EndWebProgress(progress);
        progress = nullptr;
    }
}

void frmAddEngineEasy::WebsiteEngineFailed(const QString& message) {
    EndWebsiteFetch();
    modSearch::ShowMessage(this, message, QString(), MsgIcon::Exclamation);
}

void frmAddEngineEasy::WebsiteEngineFound(const modSearch::SearchEngine& engine,
                                          const QByteArray& png) {
    EndWebsiteFetch();
    modSearch::SearchEngine found = engine;
    // What the user gave the edited engine stays with it; the site does not know it.
    found.Keyword = pending.Keyword;
    found.UnknownFields = pending.UnknownFields;
    pending = found;
    websiteIcon = png;
    // The description states the character set; a test with the ASCII test words proves
    // none, so the engine keeps it.
    unprovenCharset = found.Charset;
    // The site's address is a new one, as if typed: its test learns the blank form ("%20"
    // for words in the path) in edit mode too, and the edited engine's own form is gone.
    unprovenBlank = found.Blank;
    learnBlank = true;
    // As if the user had searched for the test words there: the user tests, then OK stores.
    txtName->setText(found.Name);
    SetAddressBoxText(txtTerms, dialogs::TestWords);
    SetAddressBoxText(txtURL, dialogs::TestAddress(found));
}

void frmAddEngineEasy::SaveWebsiteIcon(qsizetype index) {
    if (websiteIcon.isEmpty() || pending.IconFile.isEmpty())
        return;
    QString error;
    if (platform::SaveIconFile(modSearch::IconsFolderPath(), pending.IconFile, websiteIcon, error))
        return;
    // An engine never names an icon file that is not there.
    modSearch::SearchEngine stored = modSearch::Engines.at(index);
    stored.IconFile.clear();
    modSearch::ReplaceEngine(static_cast<qint16>(index), stored);
    modSearch::ShowMessage(
        this, QStringLiteral("The search engine was stored without its icon: %1").arg(error),
        QString(), MsgIcon::Exclamation);
}

void frmAddEngineEasy::SetAddressBoxText(QLineEdit* box, const QString& text) {
    if (box->text() == text)
        txtTermsOrUrl_Change();
    else
        box->setText(text);
}

void frmAddEngineEasy::OKButton_Click() {
    if (modSearch::IsBlank(pending.Name)) {
        modSearch::ShowMessage(this,
                               QStringLiteral("You must provide a name for this search engine."),
                               QString(), MsgIcon::None);
        return;
    }
    const QString refusal =
        KeywordRefusal(pending.Keyword, modSearch::CheckKeyword(pending.Keyword, editIndex));
    if (!refusal.isEmpty()) {
        modSearch::ShowMessage(this, refusal, QString(), MsgIcon::Exclamation);
        txtKeyword->setFocus();
        return;
    }
    if (editIndex == -1) {
        if (modSearch::AppendEngine(pending))
            SaveWebsiteIcon(modSearch::Engines.size() - 1);
        else
            modSearch::ShowMessage(this, ListFullText(), QString(), MsgIcon::Exclamation);
    } else {
        modSearch::ReplaceEngine(editIndex, pending);
        SaveWebsiteIcon(editIndex);
    }
    editIndex = -1;
    accept();
}

void frmAddEngineEasy::reject() {
    // Cancel, Escape and the close box all end here.
    EndWebsiteFetch();
    editIndex = -1;
    QDialog::reject();
}

QString frmAddEngineEasy::KeywordRefusal(const QString& keyword,
                                         const modSearch::KeywordCheck& check) {
    using modSearch::KeywordFault;
    switch (check.Fault) {
    case KeywordFault::None:
        return {};
    case KeywordFault::Blank:
        return QStringLiteral("A keyword cannot contain blanks.");
    case KeywordFault::Bar:
        return QStringLiteral("A keyword cannot contain the character \"|\".");
    case KeywordFault::TooLong:
        return QStringLiteral("A keyword can be at most %1 characters long.")
            .arg(modSearch::MaxKeywordLength);
    case KeywordFault::EndsInColon:
        return QStringLiteral("A keyword cannot end in \":\", as the start of an address such "
                              "as \"http:\" does.");
    case KeywordFault::Taken:
        break;
    }
    const QString owner = check.TakenBy >= 0 && check.TakenBy < modSearch::Engines.size()
                              ? modSearch::Engines.at(check.TakenBy).Name
                              : QString();
    return QStringLiteral("The keyword \"%1\" is already used by the search engine \"%2\".")
        .arg(keyword, owner);
}
