#pragma once
// The folder of one parallel export's pieces, beside the output: private to its owner and
// locked while the export runs, so that a later export there can tell the folder of one that
// was killed (no lock) from one that runs, and remove it.

#include <QString>

namespace cli {

class PieceFolder final {
public:
    PieceFolder() = default;
    ~PieceFolder(); // removes the folder and all in it
    PieceFolder(const PieceFolder&) = delete;
    PieceFolder& operator=(const PieceFolder&) = delete;

    // Makes a new folder in `beside`, locked; false with why() when it cannot.
    bool create(const QString& beside);
    const QString& path() const { return m_path; }
    const QString& why() const { return m_why; }

private:
    QString m_path;
    QString m_why;
    int m_fd = -1; // holds the lock
};

// Removes the piece folders in `folder` that no running export holds.
void remove_stale_piece_folders(const QString& folder);

} // namespace cli
