#include "platform/QtDialogs.h"

#include "ProgramInfo.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QWidget>

namespace platform {
namespace {

const QString ProgramTitle = QStringLiteral(SEEKSTRIP_TITLE);

QWidget* OwnerWidget(QObject* owner) {
    auto* widget = qobject_cast<QWidget*>(owner);
    // A hidden owner (the strip in the notification area) would take the box out of sight
    // with it; the box then stands alone.
    return widget && widget->isVisible() ? widget->window() : nullptr;
}

QMessageBox::Icon BoxIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Keeps folders (to walk through) and the files that can be run; programs carry no
// extension here, so a name pattern cannot pick them out.
class ExecutableFilter final : public QSortFilterProxyModel {
  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model)
            return true;
        const QFileInfo info = model->fileInfo(model->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};

} // namespace

MsgAnswer QtDialogs::Message(QObject* owner, const QString& text, const QString& caption,
                             MsgIcon icon, MsgButtons buttons) {
    QMessageBox box(BoxIcon(icon), caption.isEmpty() ? ProgramTitle : caption, text,
                    buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                 : QMessageBox::Ok,
                    OwnerWidget(owner));
    box.setObjectName(QStringLiteral("seekstripMessageBox"));
    const int answer = box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

QString QtDialogs::InputBox(QObject* owner, const QString& prompt, const QString& title,
                            const QString& defaultText) {
    QInputDialog dialog(OwnerWidget(owner));
    dialog.setObjectName(QStringLiteral("seekstripInputBox"));
    dialog.setWindowTitle(title.isEmpty() ? ProgramTitle : title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // A prompt of several lines or one long line must be read whole: let its label wrap
    // and give the box room.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setWordWrap(true);
    dialog.setMinimumWidth(480);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

std::optional<QString> QtDialogs::OpenProgramFile(QObject* owner) {
    QFileDialog dialog(OwnerWidget(owner));
    dialog.setObjectName(QStringLiteral("seekstripOpenProgram"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The filter model only works on Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(QFileDialog::tr("Programs (*)"));
    dialog.setProxyModel(new ExecutableFilter);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || !QFileInfo(files.first()).isFile())
        return std::nullopt;
    return files.first();
}

} // namespace platform
