// The floor of a real page: the least a CGI program can do to answer it from the recorder's
// configuration database. It opens the device root's qvdb.db read-only, reads the rows the page
// reads (the same keys, one prepared statement), parses each row's JSON body with json-c and
// builds an answer of the page's shape with json-c: the members of the plain records copied into
// one object, every stored schedule as 8 days of 12 plan objects, a list page as an array. It
// prints json-c's text and exits without freeing the answer. PATH_INFO names the page:
//   /2000  one camera record
//   /6070  the user list (every user record)
//   /6010  the motion dialog of channel 0: the motion record, its seven schedules, three
//          parameter records, the PTZ moves and the alarm sound files (13 reads)
//
// Built with FLOOR_FASTCGI it is the persistent page floor: the database opened once, every
// request's page built, written and freed in libfcgi's accept loop.
#ifdef FLOOR_FASTCGI
#include <fcgiapp.h>
#endif
#include <json-c/json.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kDays = 8, kPlans = 12 };

struct row {
    const char* kind;
    int id, sub;
};

static const struct row kCameraPage[] = {{"camera", 0, 0}};
static const struct row kMotionPage[] = {
    {"motion", 0, 0},
    {"motion_effective_schedule", 0, 0},
    {"motion_audible_schedule", 0, 0},
    {"motion_email_schedule", 0, 0},
    {"motion_ptz_schedule", 0, 0},
    {"motion_whiteled_esche", 0, 0},
    {"motion_warning_light_esche", 0, 0},
    {"motion_http_notification_sche", 0, 0},
    {"motion_white_led_params", 0, 0},
    {"motion_warning_light_params", 0, 0},
    {"motion_http_notification_params", 0, 0},
    {"ptz_params", 0, 1},
};

static const char kRowQuery[] = "SELECT body FROM rec WHERE kind = ?1 AND id = ?2 AND sub = ?3";
static const char kKindQuery[] = "SELECT body FROM rec WHERE kind = ?1 ORDER BY id, sub";

// Element i of an array; null past its end or for a value that is no array (a day or plan the
// stored schedule leaves out).
static json_object* element(json_object* array, int i) {
    if (!json_object_is_type(array, json_type_array) ||
        (size_t)i >= json_object_array_length(array))
        return NULL;
    return json_object_array_get_idx(array, (size_t)i);
}

static json_object* parse(sqlite3_stmt* statement) {
    return json_tokener_parse((const char*)sqlite3_column_text(statement, 0));
}

// One plan object of a stored day: [index, start, end, action] at its index, empty otherwise.
static json_object* plan_object(json_object* stored) {
    json_object* plan = json_object_new_object();
    json_object* start = element(stored, 1);
    json_object* end = element(stored, 2);
    json_object_object_add(plan, "startTime",
                           json_object_new_string(start ? json_object_get_string(start) : ""));
    json_object_object_add(plan, "endTime",
                           json_object_new_string(end ? json_object_get_string(end) : ""));
    json_object_object_add(plan, "actionType",
                           json_object_new_int(json_object_get_int(element(stored, 3))));
    return plan;
}

// A stored schedule {"days": [[day, [[plan, start, end, action]...], ...]...]} as 8 days of 12
// plans.
static json_object* schedule_answer(json_object* body) {
    json_object* stored_days = NULL;
    json_object_object_get_ex(body, "days", &stored_days);
    json_object* days = json_object_new_array();
    for (int d = 0; d < kDays; d++) {
        json_object* stored_day = element(stored_days, d);
        json_object* stored_plans = element(stored_day, 1);
        json_object* plans = json_object_new_array();
        for (int p = 0; p < kPlans; p++)
            json_object_array_add(plans, plan_object(element(stored_plans, p)));
        json_object_array_add(days, plans);
    }
    return days;
}

static void add_members(json_object* answer, json_object* body) {
    json_object_object_foreach(body, key, value) {
        json_object_object_add(answer, key, json_object_get(value));
    }
}

static void add_row(json_object* answer, const struct row* row, json_object* body) {
    if (json_object_object_get_ex(body, "days", NULL))
        json_object_object_add(answer, row->kind, schedule_answer(body));
    else
        add_members(answer, body);
}

static json_object* record_page(sqlite3* db, const struct row* rows, size_t count) {
    json_object* answer = json_object_new_object();
    sqlite3_stmt* statement = NULL;
    if (sqlite3_prepare_v2(db, kRowQuery, -1, &statement, NULL) != SQLITE_OK)
        return answer;
    for (size_t i = 0; i < count; i++) {
        sqlite3_bind_text(statement, 1, rows[i].kind, -1, SQLITE_STATIC);
        sqlite3_bind_int(statement, 2, rows[i].id);
        sqlite3_bind_int(statement, 3, rows[i].sub);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            json_object* body = parse(statement);
            add_row(answer, &rows[i], body);
            json_object_put(body);
        }
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return answer;
}

static json_object* list_page(sqlite3* db, const char* kind) {
    json_object* answer = json_object_new_array();
    sqlite3_stmt* statement = NULL;
    if (sqlite3_prepare_v2(db, kKindQuery, -1, &statement, NULL) != SQLITE_OK)
        return answer;
    sqlite3_bind_text(statement, 1, kind, -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) json_object_array_add(answer, parse(statement));
    sqlite3_finalize(statement);
    return answer;
}

static json_object* page_answer(sqlite3* db, const char* page) {
    json_object* answer = NULL;
    if (strcmp(page, "/2000") == 0)
        answer = record_page(db, kCameraPage, sizeof kCameraPage / sizeof kCameraPage[0]);
    else if (strcmp(page, "/6010") == 0)
        answer = record_page(db, kMotionPage, sizeof kMotionPage / sizeof kMotionPage[0]);
    else if (strcmp(page, "/6070") == 0)
        answer = list_page(db, "user");
    if (answer && strcmp(page, "/6010") == 0) {
        json_object* sounds = list_page(db, "alarm_audio_file");
        json_object_object_add(answer, "audioFiles", sounds);
    }
    return answer;
}

static sqlite3* open_database(void) {
    const char* root = getenv("NVR_ROOT");
    char db_path[4096];
    snprintf(db_path, sizeof db_path, "%s/mnt/nand/app/qvdb.db", root ? root : ".");
    sqlite3* db = NULL;
    if (sqlite3_open_v2(db_path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return NULL;
    }
    return db;
}

#ifdef FLOOR_FASTCGI
int main(void) {
    sqlite3* db = open_database();
    FCGX_Request request;
    if (!db || FCGX_Init() != 0 || FCGX_InitRequest(&request, 0, 0) != 0)
        return 1;
    while (FCGX_Accept_r(&request) >= 0) {
        const char* page = FCGX_GetParam("PATH_INFO", request.envp);
        json_object* answer = page ? page_answer(db, page) : NULL;
        if (answer) {
            FCGX_PutS("Content-type: application/json\r\n\r\n", request.out);
            FCGX_PutS(json_object_to_json_string(answer), request.out);
            json_object_put(answer);
        } else {
            FCGX_PutS("Status: 404 Not Found\r\n\r\n", request.out);
        }
        FCGX_Finish_r(&request);
    }
    sqlite3_close(db);
    return 0;
}
#else
int main(void) {
    const char* page = getenv("PATH_INFO");
    sqlite3* db = page ? open_database() : NULL;
    json_object* answer = db ? page_answer(db, page) : NULL;
    if (!answer)
        return 1;
    fputs("Content-type: application/json\r\n\r\n", stdout);
    fputs(json_object_to_json_string(answer), stdout);
    fflush(stdout);
    return 0;
}
#endif
