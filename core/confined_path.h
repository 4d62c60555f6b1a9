// Paths named by a request or by the daemon are confined to one folder: only a plain name
// directly inside it, only regular files, never a link followed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name that `path` gives directly inside `folder` (a device path without a trailing "/"):
// `path` must be folder + "/" + name, the name not empty, without "/", not "." or "..".
std::optional<std::string> name_in_folder(std::string_view path, std::string_view folder);
// True when the (host) path is a regular file itself, not a link, folder, FIFO or device.
bool is_regular_file(const std::string& path);
// The regular file opened for reading (no link followed, never blocking on a FIFO), or -1.
int open_regular_file(const std::string& path);
