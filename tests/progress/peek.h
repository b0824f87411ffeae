#pragma once
// Reads a progress file as another program would, through a connection of its own.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// The rows `sql` gives, each as its values joined by spaces.
inline QStringList peek_rows(const QString& path, const QString& sql) {
    QStringList rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next()) {
                    QStringList cells;
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << q.value(i).toString();
                    rows << cells.join(u' ');
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return rows;
}

// The first value of the first row; an empty string when there is none.
inline QString peek(const QString& path, const QString& sql) {
    return peek_rows(path, sql).value(0).section(u' ', 0, 0);
}
