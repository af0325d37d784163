#pragma once
// NetworkFolder — Responsibilities: this station's folder of the station
// network (NETWORK<station number>/ under the network path) and its files:
// what this station hands the master (DXSpot_<n>.pri for a spot heard here,
// Text_<n>.pra for a text, DXAnnounce_<n>.pra for a spot announced here) and
// what the master hands it (*.pro spots, *.prs spot commands), each taken
// once and deleted.
// Collaborations: the profile (NETWORK/STATIONNUMBER, read at each use);
// writeNetworkFile for the format. lanyard serves the same files.
#include <QString>
#include <QStringList>

#include <functional>

namespace tev {

class ProgramFolders;
class Profile;

namespace cluster {

class NetworkFolder {
public:
    NetworkFolder(const ProgramFolders &folders, const Profile &profile);

    QString path() const;   // ends in '/'
    bool exists() const;

    // Each returns whether the file was written (the folder exists).
    bool sendSpot(const QString &line);
    bool sendText(const QString &text);
    bool sendAnnouncement(const QString &command);

    // The files matching pattern ("*.pro") in name order: each one's first
    // line (when it has one) goes to take, then the file is deleted. waitMs
    // runs the event loop before each file, as the master writes them.
    void takeFiles(const QString &pattern, int waitMs, const std::function<void(const QString &)> &take) const;
    // The same, unread.
    void discardFiles(const QString &pattern, int waitMs) const;

private:
    const ProgramFolders &m_folders;
    const Profile &m_profile;
    int m_spots = 0, m_texts = 0, m_announcements = 0;
};

} // namespace cluster
} // namespace tev
