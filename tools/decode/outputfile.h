// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <QString>

// Where the CSV goes. Standard output, a pipe, a terminal or a device is a stream, written as the
// rows come. A file named with -o is written as <name>.part beside it (as the windows' recorder
// writes) and takes its name only by commit(), once its bytes are on the disk: a run that fails
// leaves no half file, and a crash leaves the .part with the rows so far, which a reader may
// follow meanwhile. Standard output redirected into a file is cut back to where it began when the
// run fails.
class OutputFile
{
public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // `fileName` empty: standard output. False with the reason in error().
    bool open(const QString &fileName);
    // False, with the system's reason in error(), once a write failed; later writes are ignored.
    bool write(const char *data, size_t size);
    // Gives a file its name; a stream has nothing left to do.
    bool commit();
    // Takes back what was written: the temporary file is removed, a redirected file cut back.
    void discard();

    bool failed() const { return !why.isEmpty(); }
    QString error() const { return why; }
    // As the messages name it.
    QString name() const;
    bool isStream() const { return part.isEmpty(); }

private:
    bool fail(int code);

    QString fileName;
    // The temporary name of a file, empty for a stream; the descriptor written.
    QString part;
    int fd = -1;
    // Where standard output began, when it is a regular file; -1 otherwise.
    long long startOffset = -1;
    QString why;
    bool done = false;
};

#endif // OUTPUTFILE_H
