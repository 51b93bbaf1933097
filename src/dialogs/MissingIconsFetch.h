#pragma once

// "Fetch missing engine icons": the site of each engine without an icon is asked once, in
// the background and one request at a time, the way an engine from a website gets its
// icon: the home page, the OpenSearch description it links, the description's image, else
// the site's /favicon.ico. Engines of one site share one icon file. Nothing is written
// until every site has answered: then the icon files, and the engine file once.

#include "platform/WebAccess.h"
#include "web/IconFetch.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class MissingIconsFetch final : public QObject {
    Q_OBJECT

  public:
    explicit MissingIconsFetch(platform::net::Fetcher& fetcher, QObject* parent = nullptr);
    // Stops the request under way: nothing is stored, and Finished never comes.
    ~MissingIconsFetch() override;

    // Starts with the engines of Engines that have a name and no icon; false, with nothing
    // started, when there are none.
    bool Start();
    bool IsRunning() const { return running_; }

  signals:
    // Every site has answered and what was found is stored: `found` of the `missing`
    // engines now have an icon; `storeError` is the first icon file that could not be
    // written, and why (empty when none).
    void Finished(int found, int missing, const QString& storeError);

  private:
    struct Site {
        QString key;    // host, and port when it is not the scheme's own
        QUrl home;      // the site's first page
        QByteArray png; // its icon, once found
    };

    void NextSite();
    void PageArrived(const platform::net::Reply& reply);
    void DescriptionArrived(const platform::net::Reply& reply);
    // The description's images (none when the site has no description): the icon fetch.
    void FetchIcon(const QList<web::DescriptionImage>& images);
    // Stores the icons found and sets them as the icons of their engines.
    void Store();

    platform::net::Fetcher& fetcher_;
    web::IconFetch icon_;
    quint64 request_ = 0;
    bool running_ = false;
    QList<Site> sites_;
    qsizetype current_ = -1; // the site being asked
    // Sites whose other engines have an icon already: key -> its file name.
    QHash<QString, QString> known_;
    int missing_ = 0;
};
