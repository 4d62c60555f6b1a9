// The floor of one request: the least a CGI program that answers from the configuration
// database can do. It opens the SQLite file read-only, reads the one row of time settings,
// answers it with the current local time as a JSON object and exits. The answer has the shape
// of "/7000", so the two do the same work and their costs compare.
//
// Built with FLOOR_FASTCGI it is the persistent floor: the same code in libfcgi's accept loop,
// started by a FastCGI server with the listening socket on its descriptor 0. It opens the
// database for every request, as the CGI does, so that it shows what the process start alone
// costs.
#ifdef FLOOR_FASTCGI
#include <fcgiapp.h>
#endif
#include <json-c/json.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static const char kRowQuery[] =
    "SELECT ntp_enable, dst_enable, time_zone, time_zone_name, ntp_server, sync_enable,"
    " sync_interval, sync_pc FROM time_settings LIMIT 1";

static void add_text(json_object* answer, const char* key, const char* text) {
    json_object_object_add(answer, key, json_object_new_string(text ? text : ""));
}

static void add_clock(json_object* answer) {
    time_t now = time(NULL);
    struct tm local;
    localtime_r(&now, &local);
    char text[128];
    snprintf(text, sizeof text, "%.4d", local.tm_year + 1900);
    add_text(answer, "dateYear", text);
    snprintf(text, sizeof text, "%.2d", local.tm_mon + 1);
    add_text(answer, "dateMon", text);
    snprintf(text, sizeof text, "%.2d", local.tm_mday);
    add_text(answer, "dateDay", text);
    snprintf(text, sizeof text, "%.2d", local.tm_hour);
    add_text(answer, "dateHour", text);
    snprintf(text, sizeof text, "%.2d", local.tm_min);
    add_text(answer, "dateMin", text);
    snprintf(text, sizeof text, "%.2d", local.tm_sec);
    add_text(answer, "dateSec", text);
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    add_text(answer, "serverTime", text);
}

// Adds the row's columns; an unreadable database leaves them out, as a failed read would.
static void add_row(json_object* answer, const char* db_path) {
    sqlite3* db = NULL;
    if (sqlite3_open_v2(db_path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* row = NULL;
    if (sqlite3_prepare_v2(db, kRowQuery, -1, &row, NULL) == SQLITE_OK &&
        sqlite3_step(row) == SQLITE_ROW) {
        json_object_object_add(answer, "ntpEnable",
                               json_object_new_int(sqlite3_column_int(row, 0)));
        json_object_object_add(answer, "dstEnable",
                               json_object_new_int(sqlite3_column_int(row, 1)));
        add_text(answer, "timeZone", (const char*)sqlite3_column_text(row, 2));
        add_text(answer, "timeZoneName", (const char*)sqlite3_column_text(row, 3));
        add_text(answer, "ntpServer", (const char*)sqlite3_column_text(row, 4));
        json_object_object_add(answer, "syncEnable",
                               json_object_new_int(sqlite3_column_int(row, 5)));
        json_object_object_add(answer, "syncInterval",
                               json_object_new_int(sqlite3_column_int(row, 6)));
        json_object_object_add(answer, "syncPc", json_object_new_int(sqlite3_column_int(row, 7)));
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
}

static void database_path(char* path, size_t size) {
    const char* root = getenv("NVR_ROOT");
    snprintf(path, size, "%s/bench_floor.db", root ? root : ".");
}

static json_object* floor_answer(void) {
    char db_path[4096];
    database_path(db_path, sizeof db_path);
    json_object* answer = json_object_new_object();
    add_clock(answer);
    add_row(answer, db_path);
    return answer;
}

#ifdef FLOOR_FASTCGI
int main(void) {
    if (FCGX_Init() != 0)
        return 1;
    FCGX_Request request;
    if (FCGX_InitRequest(&request, 0, 0) != 0)
        return 1;
    while (FCGX_Accept_r(&request) >= 0) {
        json_object* answer = floor_answer();
        FCGX_PutS("Content-type: application/json\r\n\r\n", request.out);
        FCGX_PutS(json_object_to_json_string(answer), request.out);
        json_object_put(answer);
        FCGX_Finish_r(&request);
    }
    return 0;
}
#else
int main(void) {
    json_object* answer = floor_answer();
    fputs("Content-type: application/json\r\n\r\n", stdout);
    fputs(json_object_to_json_string(answer), stdout);
    fflush(stdout);
    json_object_put(answer);
    return 0;
}
#endif
