// The CGI layer: the request's environment as globals, the form entries of a multipart body,
// cookies, header writers, escaping writers and the saved-environment file ("CGIC2.0").
//
// Every text global points either at its environment value or at an empty text, never null.
#pragma once

#include <cstdio>

// ---- Captured environment (filled by the entry function in the order listed) ----
extern char* cgiServerSoftware;
extern char* cgiServerName;
extern char* cgiGatewayInterface;
extern char* cgiServerProtocol;
extern char* cgiServerPort;
extern char* cgiRequestMethod;
extern char* cgiPathInfo;  // the request id
extern char* cgiPathTranslated;
extern char* cgiScriptName;
extern char* cgiQueryString;
extern char* cgiRemoteHost;
extern char* cgiRemoteAddr;
extern char* cgiAuthType;
extern char* cgiRemoteUser;
extern char* cgiRemoteIdent;
extern char* cgiServerAddr;  // HTTP_HOST
constexpr int kCgiContentTypeSize = 1024;
extern char cgiContentTypeData[kCgiContentTypeSize];
extern char* cgiContentType;        // points at cgiContentTypeData unless restored from a file
extern char* cgiMultipartBoundary;  // the "boundary=" parameter, or ""
extern int cgiContentLength;
extern char* cgiAccept;
extern char* cgiUserAgent;
extern char* cgiReferrer;
extern char* cgiCookie;
extern char* cgiOrigin;  // HTTP_ORIGIN: the site of the page that sent a browser's request
extern FILE* cgiIn;
extern FILE* cgiOut;

// ---- Result codes ----
enum cgiFormResultType {
    cgiFormSuccess = 0,
    cgiFormTruncated = 1,
    cgiFormBadType = 2,
    cgiFormEmpty = 3,
    cgiFormNotFound = 4,
    cgiFormConstrained = 5,
    cgiFormNoSuchChoice = 6,
    cgiFormMemory = 7,
    cgiFormNoFileName = 8,
    cgiFormNoContentType = 9,
    cgiFormNotAFile = 10,
    cgiFormBadHandle = 11,
    cgiFormIO = 12,
    cgiFormEOF = 13,
};

enum cgiParseResultType {
    cgiParseSuccess = 0,
    cgiParseMemory = 1,
    cgiParseIO = 2,
};

enum cgiEnvironmentResultType {
    cgiEnvironmentIO = 0,
    cgiEnvironmentMemory = 1,
    cgiEnvironmentSuccess = 2,
    cgiEnvironmentWrongVersion = 3,
};

// ---- Form entries ----
struct cgiFormEntry {
    char* attr;         // field name
    char* value;        // body text of an ordinary field; "" for a file
    int valueLength;    // body length (for files: bytes written to the temporary file)
    char* fileName;     // client file name; "" for ordinary fields
    char* contentType;  // the part's Content-Type without parameters; may be ""
    char* tfileName;    // temporary file path; "" for ordinary fields
    cgiFormEntry* next;
};

extern cgiFormEntry* cgiFormEntryFirst;  // head of the entry list
extern int cgiRestored;                  // 1 after cgiReadEnvironment succeeded

// Parses the multipart body on cgiIn (at most cgiContentLength bytes, cgiMultipartBoundary)
// into the entry list. Returns a cgiParseResultType. The temporary files of an aborted parse
// are deleted.
int cgiParsePostMultipartInput();

cgiFormEntry* cgiFormEntryFindFirst(const char* name);
cgiFormEntry* cgiFormEntryFindNext();

// Frees every entry, deleting each entry's temporary file that still carries its recorded path;
// frees the restored globals when cgiRestored; empties the list and clears the flag.
void cgiFreeResources();

// ---- Form access (each returns a cgiFormResultType) ----
struct cgiFile;  // an open upload, from cgiFormFileOpen

int cgiFormString(const char* name, char* out, int size);
int cgiFormStringNoNewlines(const char* name, char* out, int size);
int cgiFormStringSpaceNeeded(const char* name, int* length);
int cgiFormStringMultiple(const char* name, char*** out);
int cgiFormInteger(const char* name, int* result, int defaultV);
int cgiFormIntegerBounded(const char* name, int* result, int min, int max, int defaultV);
int cgiFormDouble(const char* name, double* result, double defaultV);
int cgiFormDoubleBounded(const char* name, double* result, double min, double max, double defaultV);
int cgiFormSelectSingle(const char* name, char** choices, int choicesTotal, int* result,
                        int defaultV);
int cgiFormRadio(const char* name, char** choices, int choicesTotal, int* result, int defaultV);
int cgiFormSelectMultiple(const char* name, char** choices, int choicesTotal, int* result,
                          int* invalid);
int cgiFormCheckboxMultiple(const char* name, char** choices, int choicesTotal, int* result,
                            int* invalid);
int cgiFormCheckboxSingle(const char* name);
int cgiFormFileName(const char* name, char* out, int size);
int cgiFormFileContentType(const char* name, char* out, int size);
int cgiFormFileSize(const char* name, int* sizeP);
int cgiFormFileOpen(const char* name, cgiFile** handle);
int cgiFormFileRead(cgiFile* handle, char* buffer, int bufferSize, int* gotP);
int cgiFormFileClose(cgiFile* handle);
int cgiFormEntries(char*** out);
void cgiStringArrayFree(char** array);

// ---- Cookies (over cgiCookie) ----
int cgiCookieString(const char* name, char* out, int size);
int cgiCookieInteger(const char* name, int* result, int defaultV);
int cgiCookies(char*** out);

// ---- Header writers (to cgiOut) ----
void cgiHeaderCookieSetString(const char* name, const char* value, int secondsToLive,
                              const char* path, const char* domain);
void cgiHeaderCookieSetInteger(const char* name, int value, int secondsToLive, const char* path,
                               const char* domain);
void cgiHeaderLocation(const char* redirectUrl);
void cgiHeaderStatus(int status, const char* statusMessage);
void cgiHeaderContentType(const char* mimeType);

// ---- Escaping writers (to cgiOut; 0, or cgiFormIO when a write fails) ----
int cgiHtmlEscapeData(const char* data, int len);
int cgiHtmlEscape(const char* s);
int cgiValueEscapeData(const char* data, int len);
int cgiValueEscape(const char* s);

// ---- Saved environment ("CGIC2.0"), a cgiEnvironmentResultType ----
int cgiWriteEnvironment(const char* filename);
int cgiReadEnvironment(const char* filename);
