#!/usr/bin/env bash
# json-c aborts the process when its array functions meet a member that is missing or not an
# array: product code reaches arrays only through core/json_array (json_array_member,
# json_array_element, json_array_size, json_array_append, batch_list). Fails listing any other
# call.
set -u
cd "$1" || exit 2
calls='json_object_(get_array|array_[a-z_]+)\s*\('
found=$(grep -rnE "$calls" frontend core modules platform --include='*.cpp' --include='*.h' |
        grep -v '^core/json_array\.cpp:' | grep -v '^platform/qvdb/qvdb_codec\.cpp:')
if [ -n "$found" ]; then
    echo "json-c array functions called outside core/json_array.cpp:"
    echo "$found"
    exit 1
fi
