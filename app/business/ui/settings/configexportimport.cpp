/*
 * Moves a business's configuration out to JSON and back in. showConfigExportImport() asks which
 * way to go and hands over to exportConfiguration() or startConfigImport(). An export is read and
 * registered, copied to the clipboard and then, if the user picks a path, written to a file. An
 * import takes text from a file or a paste, parses and checks it, and only then starts writing,
 * with a progress dialog open. The flows are coroutines that can outlive their widgets, so they
 * test QPointers or flow.shown() after a wait.
 */
#include "business/ui/settings/configexportimport.h"

#include "business/reports/reportsbackend.h"
#include "business/settings/configexport.h"
#include "business/settings/configexportread.h"
#include "business/settings/configimport.h"
#include "business/ui/settings/dialogroom.h"
#include "business/ui/settings/importprogressview.h"
#include "business/ui/settings/tappablerow.h"
#include "business/ui/settings/waitline.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/platform/filedialogs.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

// Reads the export and registers it with a row count of products plus services: 12 products and 3
// services count as 15, and other sections are not counted. The document reaches `into` last, so
// if registering throws, the caller gets no document and the export stops there.
QCoro::Task<> readAndCount(ConfigTransferServices services, Core::SharedBusinessSession session,
                           std::shared_ptr<Core::Json> into)
{
    auto reading =
        readConfigExportData(services.backend, services.store, session, services.clock.now());
    Core::Json document = co_await reading;
    const int rows = int(document["productos"].size() + document["servicios"].size());
    Reports::ReportsBackend reports(services.backend);
    auto counting = reports.registerExport(Core::tenantId(*session), u"configuracion"_s, rows);
    co_await counting;
    *into = std::move(document);
}

// Written as a coroutine so that runWithFeedback() can take it as a task, although it doesn't wait
// for anything. An existing file is replaced, and writing fewer bytes than given counts as a
// failure, just like a file that won't open.
QCoro::Task<> writeText(QString path, QByteArray bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Core::LocalError(u"guardar la configuración"_s, path, file.errorString());
    co_return;
}

// The import, telling `progress` how far it came. A failure after something was written says how
// far it came, after the failure's own sentence.
QCoro::Task<> importChecked(ConfigTransferServices services, Core::SharedBusinessSession session,
                            ConfigImportPlan plan, std::shared_ptr<QString> summary,
                            QPointer<ImportProgressView> progress)
{
    // Shared because the sink is moved into the import while the catch block below still needs the
    // last progress it reported.
    auto reached = std::make_shared<ImportProgress>();
    ImportProgressSink sink = [reached, progress](ImportProgress now) {
        *reached = now;
        // The progress is recorded above even when the view is gone, so the note on failure
        // doesn't depend on the dialog.
        if (progress)
            progress->showProgress(now);
    };
    try {
        auto importing = importConfiguration(services.backend, services.store, std::move(session),
                                             std::move(plan), std::move(sink));
        *summary = co_await importing;
    } catch (const std::exception &failure) {
        // An empty note adds nothing to tell, so the original failure goes on unchanged. Otherwise
        // the new message joins the translated failure and the note with a space.
        const QString note = importStoppedNote(*reached);
        if (note.isEmpty())
            throw;
        throw Core::PlainMessage(Core::translateBackendError(failure) + u" "_s + note);
    }
}

// "Abrir archivo JSON": the chosen file's text replaces the field's.
QCoro::Task<> openIntoField(QPointer<QWidget> content, QPointer<QPlainTextEdit> field,
                            Core::Ui::FileDialogs *dialogs)
{
    // The import dialog may close while the file dialog is open, hence the guarded pointers. A
    // file that can't be read leaves the field's text alone and shows the error if the dialog is
    // still there.
    auto choosing = dialogs->openFile(content, u"Abrir archivo JSON"_s, u"JSON (*.json)"_s,
                                      Core::Ui::FileDialogs::StartFolder::Documents);
    const std::optional<QString> path = co_await choosing;
    if (!path || !field)
        co_return;
    const ConfigFileText read = readConfigFileText(*path);
    if (read.text)
        field->setPlainText(*read.text);
    else if (content)
        Core::Ui::showNotice(content, read.error);
}

} // namespace

QCoro::Task<> showConfigExportImport(QWidget *context, ConfigTransferServices services,
                                     Core::SharedBusinessSession session, WaitLine *waitLine)
{
    const QPointer<WaitLine> line(waitLine);
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(context);
    auto *content = new QWidget;
    content->setObjectName(u"configChooserContent"_s);
    content->setFixedWidth(dialogContentWidth(context, 420));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Core::Ui::makeDialogTitle(u"Exportar configuración"_s, content));
    // Adds a row that closes the chooser with its number. The numbers are matched further down,
    // where 1 exports and any other answer imports, so a third option would need its own branch
    // there.
    const auto option = [&](const QString &name, const QString &title, const QString &subtitle,
                            int answer) {
        auto *button = new TappableRow(QIcon(), title, subtitle);
        button->setObjectName(name);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, content,
                         [content, answer] { Core::Ui::closeDialogWith(content, answer); });
    };
    option(u"configExport"_s, u"Exportar"_s,
           u"Guarda configuración, catálogo e inventario en un archivo JSON"_s, 1);
    option(u"configImport"_s, u"Importar configuración"_s,
           u"Desde un archivo JSON exportado o pegando su contenido"_s, 2);
    auto shown = Core::Ui::showDialog(context, content, {.name = u"configChooser"_s});
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen || !flow.shown())
        co_return;
    if (chosen->toInt() == 1) {
        auto exporting = exportConfiguration(flow.screen(), services, std::move(session), line);
        co_await exporting;
    } else {
        auto importing = startConfigImport(flow.screen(), services, std::move(session));
        co_await importing;
    }
}

QCoro::Task<> exportConfiguration(QWidget *context, ConfigTransferServices services,
                                  Core::SharedBusinessSession session, WaitLine *waitLine)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(context);
    auto document = std::make_shared<Core::Json>();
    {
        // The hold ends with this block, so the wait line is not kept on while the user chooses
        // where to save.
        const WaitLine::Hold waiting(waitLine);
        auto reading =
            Core::Ui::runWithFeedback(context, readAndCount(services, session, document));
        if (!co_await reading || !flow.shown())
            co_return;
    }
    const QString text = configExportText(*document);
    // The clipboard is filled before the file dialog opens, so the text is already there if the
    // user cancels, there are no file dialogs, or the write fails.
    QGuiApplication::clipboard()->setText(text);
    std::optional<QString> path;
    if (services.fileDialogs) {
        auto choosing = services.fileDialogs->saveFile(
            flow.screen(), u"Exportar configuración"_s,
            suggestedExportFileName(Core::businessName(*session)), u"JSON (*.json)"_s);
        path = co_await choosing;
    }
    if (!flow.shown())
        co_return;
    // No path means either a cancelled dialog or no file dialogs at all. Both count as a finished
    // export, with the clipboard holding the result.
    if (!path) {
        Core::Ui::showNotice(flow.screen(), u"Configuración copiada al portapapeles."_s);
        co_return;
    }
    auto writing = Core::Ui::runWithFeedback(flow.screen(), writeText(*path, text.toUtf8()),
                                             u"Exportado a "_s + *path +
                                                 u" (también quedó en el portapapeles)"_s);
    co_await writing;
}

QCoro::Task<> startConfigImport(QWidget *context, ConfigTransferServices services,
                                Core::SharedBusinessSession session)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(context);
    auto *content = new QWidget;
    content->setObjectName(u"configImportContent"_s);
    content->setFixedWidth(dialogContentWidth(context, 520));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(Core::Ui::makeDialogTitle(u"Importar configuración"_s, content));
    auto *open = new QPushButton(u"Abrir archivo JSON"_s);
    open->setObjectName(u"configImportOpen"_s);
    open->setAutoDefault(false);
    column->addWidget(open, 0, Qt::AlignLeft);
    auto *field = new QPlainTextEdit;
    field->setObjectName(u"configImportText"_s);
    field->setPlaceholderText(u"O pega aquí el JSON exportado"_s);
    // Sizes the field by its font, between six and eight lines plus 12 pixels: a line spacing of
    // 16 gives a height from 108 to 140.
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * 6 + 12);
    field->setMaximumHeight(line * 8 + 12);
    column->addWidget(field);
    auto *note =
        new QLabel(u"Se reemplazan giro y configuración. Productos, servicios, membresías, "
                   "recursos e inventario se agregan sin duplicar los que ya existen con el "
                   "mismo nombre."_s);
    note->setWordWrap(true);
    column->addWidget(note);
    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"configImportCancel"_s, false, content);
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    QPushButton *submit =
        Core::Ui::addDialogButton(buttons, u"Importar"_s, u"configImportSubmit"_s, true, content);
    // Closes the dialog with the raw text. Checking comes after closing, so text that can't be
    // used ends the flow with a notice, and the user has to open the import again.
    QObject::connect(submit, &QPushButton::clicked, content, [content, field] {
        Core::Ui::closeDialogWith(content, field->toPlainText());
    });
    column->addLayout(buttons);
    Core::Ui::FileDialogs *dialogs = services.fileDialogs;
    // Without file dialogs the button does nothing, and pasting remains the way to bring in the
    // text.
    QObject::connect(open, &QPushButton::clicked, content, [content, field, dialogs] {
        if (!dialogs)
            return;
        openIntoField(content, field, dialogs);
    });

    auto shown = Core::Ui::showDialog(context, content, {.name = u"configImportDialog"_s});
    const std::optional<QVariant> typed = co_await shown;
    if (!typed || !flow.shown())
        co_return;
    // Parsing and checking both come before the import begins, so a document refused at either
    // step has changed nothing in the business.
    const ParsedConfigExport parsed = parseConfigExport(typed->toString());
    if (!parsed.document) {
        Core::Ui::showNotice(flow.screen(), parsed.error);
        co_return;
    }
    CheckedConfigImport checked = checkConfigImport(*parsed.document);
    if (!checked.plan) {
        Core::Ui::showNotice(flow.screen(), checked.error);
        co_return;
    }
    // The import may take a while (a big catalog goes in batches): a dialog that can't be
    // dismissed shows how far it has come until it ends.
    auto *progress = new ImportProgressView;
    const QPointer<ImportProgressView> progressView(progress); // the dialog may close first
    // The task is kept and not awaited yet, because the import has to run while the dialog is
    // open.
    auto progressShown = Core::Ui::showDialog(
        flow.screen(), progress, {.dismissible = false, .name = u"configImportProgress"_s});
    auto summary = std::make_shared<QString>();
    auto importing = Core::Ui::runWithFeedback(
        flow.screen(),
        importChecked(services, session, std::move(*checked.plan), summary, progressView));
    const bool imported = co_await importing;
    // Runs after success and failure alike. The user can't dismiss this dialog, so it must be
    // closed before progressShown is awaited; the other way round, the wait would not end.
    if (progressView)
        Core::Ui::closeDialog(progressView);
    co_await progressShown;
    if (!imported || !flow.shown())
        co_return;
    // The notice comes before the navigation, because going back to the first screen may take this
    // one away. Nothing uses the screen after that.
    QWidget *screen = flow.screen();
    Core::Ui::showNotice(screen, *summary + u" Vuelve a entrar al negocio para ver los cambios."_s);
    if (Core::Ui::Navigator *navigator = Core::Ui::Navigator::of(screen))
        navigator->popToFirst();
}

} // namespace Business::Ui
