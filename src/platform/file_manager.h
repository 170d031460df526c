#pragma once

#include <QString>

namespace velkin {

// The desktop's file manager, showing a file in its folder.
class FileManager
{
public:
    virtual ~FileManager() = default;
    virtual void showItem(const QString &path) = 0;
};

} // namespace velkin
