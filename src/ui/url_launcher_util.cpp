/*
 * Builds the support mail link and opens links through the launcher. Both launch methods ask
 * canLaunch first and turn a refusal into an UrlLaunchError carrying the user's message; after
 * that, a false result from launch is passed back without an exception.
 */
#include "ui/url_launcher_util.h"

#include "core/settings/support_contacts.h"

namespace korvex {

QUrl UrlLauncherUtil::supportEmailUrl(const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Blanks as %20 (mail programs show a "+" literally) and an explicit empty body.
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("Korvex Support Request"));
    url.setQuery(QStringLiteral("subject=%1&body=").arg(QString::fromLatin1(subject)));
    return url;
}

QString UrlLauncherUtil::emailFailureMessage() {
    return QStringLiteral("Could not launch email client");
}

QString UrlLauncherUtil::linkFailureMessage(const QString& link) {
    return QStringLiteral("Could not launch ") + link;
}

bool UrlLauncherUtil::launchEmail() {
    const QString address = readSupportContacts().email;
    const QUrl url = supportEmailUrl(address);
    // supportEmailUrl accepts an empty address and then gives a link without a recipient, so the
    // empty test stands first and the launcher is not asked about such a link.
    if (address.isEmpty() || !launcher_.canLaunch(url))
        throw UrlLaunchError(emailFailureMessage().toStdString());
    return launcher_.launch(url, LaunchMode::platformDefault);
}

bool UrlLauncherUtil::launchExternalUrl(const QString& link) {
    const QUrl url(link);
    if (!launcher_.canLaunch(url))
        throw UrlLaunchError(linkFailureMessage(link).toStdString());
    return launcher_.launch(url, LaunchMode::externalApplication);
}

}  // namespace korvex
