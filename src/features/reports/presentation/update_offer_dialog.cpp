/*
 * Builds the dialog options for an update offer and waits on DialogHost::open with them. The
 * offer's release notes become the dialog's text, with a generic sentence when it has none. The
 * green update icon is taken from the light theme.
 */
#include "features/reports/presentation/update_offer_dialog.h"

#include "core/theme/app_theme.h"
#include "platform/shell/shell.h"
#include "ui/dialog_host.h"

namespace zendrel {

QCoro::Task<> showUpdateOffer(QWidget *over, UpdateOffer offer, std::shared_ptr<Shell> shell)
{
    DialogOptions options;
    options.objectName = QStringLiteral("updateDialog");
    options.title = QStringLiteral("Nueva versión ") + offer.versionName;
    options.text = offer.notes.value_or(QStringLiteral("Hay una actualización disponible."));
    options.icon = DialogIcon{IconName::SystemUpdate, AppTheme::light().success, 56};
    // Dismissibility and the "Más tarde" button follow the same flag, so a mandatory offer has
    // only the update button.
    options.dismissible = !offer.mandatory;
    if (!offer.mandatory)
        options.buttons.append(DialogButton{.text = QStringLiteral("Más tarde"), .style = ButtonStyle::Text});
    // The handler captures its own copies of the shell pointer and the download address, so
    // pressing it works for as long as the dialog is open.
    options.buttons.append(DialogButton{.text = QStringLiteral("ACTUALIZAR"),
                                        .style = ButtonStyle::Filled,
                                        .icon = IconName::Download,
                                        .onPressed = [shell, url = offer.downloadUrl] { shell->openUrl(url); },
                                        .closes = false});
    co_await DialogHost::open(over, std::move(options));
}

} // namespace zendrel
