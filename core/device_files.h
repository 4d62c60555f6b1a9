// Files that requests name: uploads left in the temporary folder, files confined to their
// folder, and downloads. A request never reaches a file outside the folder it names, a symbolic
// link or anything but a regular file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// True when the path (not followed if it is a symbolic link) is a regular file.
bool is_regular_file(const std::string& path);
// The regular file opened for reading (no link followed, never blocking on a FIFO), or -1.
int open_regular_file(const std::string& path);

// The name that `path` gives directly inside `folder` (a device path without a trailing "/"):
// `path` must be folder + "/" + name, the name not empty, without "/", not "." or "..".
std::optional<std::string> name_in_folder(std::string_view path, std::string_view folder);

// The regular file `name` directly in the device folder `folder` ("/tmp"), as the file system
// has it; "" when the name is empty, ".", "..", holds a "/", or is not a regular file there.
std::string file_in_folder(const char* folder, std::string_view name);

// The upload an upload text names, a regular file directly in the temporary folder: the whole
// text, or the part before one of its " & " (a parameter follows); "" when there is none.
std::string uploaded_file(std::string_view text);

// The headers of a download named `name`: "Content-Type:application/octet-stream", then the
// attachment header; the body follows.
void answer_attachment_header(const std::string& name);

// The file as a download: "Content-Type:application/octet-stream", the attachment header with
// `name`, then its bytes in chunks of at most 4095, one flush. False (nothing written) when the
// file does not open as a regular file (a symbolic link is not followed).
bool answer_download(const std::string& path, const char* name);
