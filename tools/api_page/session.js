// The page's session: the sign-in box and "Try it out" of "/1000" store the session cookies the
// requests carry; "/logout" (the box's "Sign out" or its own "Try it out") forgets them.
const cgi = new URL("../cgi-bin/nvr.cgi", window.location.href).pathname;

function cookie(name) {
  const found = document.cookie.split("; ").find(item => item.startsWith(name + "="));
  return found ? decodeURIComponent(found.slice(name.length + 1)) : "";
}

function storeSession(userName, sessionId) {
  const path = "; path=/; SameSite=Strict";
  document.cookie = "userName=" + encodeURIComponent(userName) + path;
  document.cookie = "sessionId=" + encodeURIComponent(sessionId) + path;
  showSession();
}

function forgetSession() {
  const gone = "=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT";
  document.cookie = "sessionId" + gone;
  document.cookie = "userName" + gone;
  showSession();
}

function showSession() {
  const user = cookie("userName");
  document.getElementById("session-state").textContent =
      cookie("sessionId") ? "Signed in as " + user + "." : "Not signed in.";
}

// A sign-in answer (text/plain JSON) holds the session id when the sign-in succeeded.
function takeSignIn(answerText, userName) {
  try {
    const answer = JSON.parse(answerText);
    if (answer.sessionId) {
      storeSession(answer.userName || userName, answer.sessionId);
      return true;
    }
  } catch (error) {
    // not JSON: no session
  }
  return false;
}

async function signIn(event) {
  event.preventDefault();
  const userName = document.getElementById("user-name").value;
  const md5 = md5Hex(document.getElementById("password").value);
  const response = await fetch(cgi + "/1000", {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify({userName, md5}),
  });
  if (!takeSignIn(await response.text(), userName))
    document.getElementById("session-state").textContent = "Sign-in refused.";
}

async function signOut() {
  await fetch(cgi + "/logout", {method: "POST", headers: {"Content-Type": "application/json"}});
  forgetSession();
}

document.getElementById("session").addEventListener("submit", signIn);
document.getElementById("sign-out").addEventListener("click", signOut);
showSession();

window.ui = SwaggerUIBundle({
  url: "openapi.json",
  dom_id: "#swagger-ui",
  docExpansion: "none",
  tryItOutEnabled: false,
  validatorUrl: null,
  responseInterceptor: response => {
    const path = new URL(response.url, window.location.href).pathname;
    if (path.endsWith("/1000") && response.ok)
      takeSignIn(response.text, "");
    if (path.endsWith("/logout") && response.ok)
      forgetSession();
    return response;
  },
});
