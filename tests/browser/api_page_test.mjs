// The API page in Debian's Chromium: every request of docs/openapi.json is listed; a user signs
// in with the page's box, sends "/7000" with "Try it out" and gets the clock; after "Sign out"
// the same request is refused 401.
//   node api_page_test.mjs <base URL> <password> <openapi.json>
import fs from "node:fs";
import {chromium} from "playwright-core";

const [base, password, openapiPath] = process.argv.slice(2);
const failures = [];
function expect(condition, what) {
  if (!condition) failures.push(what);
}

const documented = [];
const doc = JSON.parse(fs.readFileSync(openapiPath, "utf8"));
for (const [path, item] of Object.entries(doc.paths)) {
  for (const method of Object.keys(item)) documented.push(method + " " + path);
}

const browser = await chromium.launch({executablePath: "/usr/bin/chromium",
                                       args: ["--no-sandbox", "--disable-gpu"]});
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(20000);
  await page.goto(base + "/api/");
  // The modules are listed folded; each opens on a click and lists its requests.
  await page.waitForSelector(".opblock-tag");
  const tags = await page.$$eval(".opblock-tag", heads => heads.map(h => h.dataset.tag));
  const listed = new Set();
  for (const tag of doc.tags) {
    expect(tags.includes(tag.name), "module not listed: " + tag.name);
    if (!tags.includes(tag.name))
      continue;
    await page.click(`.opblock-tag[data-tag="${tag.name}"]`);
    const section = page.locator(`.opblock-tag-section:has(.opblock-tag[data-tag="${tag.name}"])`);
    await section.locator(".opblock").first().waitFor();
    const blocks = await section.locator(".opblock").evaluateAll(all => all.map(block =>
        block.querySelector(".opblock-summary-method").textContent.trim().toLowerCase() + " " +
        block.querySelector(".opblock-summary-path").getAttribute("data-path")));
    for (const block of blocks) listed.add(block);
    await page.click(`.opblock-tag[data-tag="${tag.name}"]`);  // folds it again
    await section.locator(".opblock").first().waitFor({state: "detached"});
  }
  for (const operation of documented) expect(listed.has(operation), "not listed: " + operation);

  // Sends "/7000" from its block; the status and the body the page shows.
  async function readTime() {
    const block = page.locator("#operations-network-on_get_time_info");
    if ((await block.count()) === 0)
      await page.click('.opblock-tag[data-tag="network"]');
    if (!(await block.locator(".execute").isVisible())) {
      if (!(await block.locator(".try-out__btn").isVisible()))
        await block.locator(".opblock-summary").click();
      await block.locator(".try-out__btn").click();
    }
    const answered = page.waitForResponse(response => response.url().endsWith("/7000"));
    await block.locator(".execute").click();
    const response = await answered;
    await block.locator(".live-responses-table tbody .response-col_status").first().waitFor();
    const shown = await block.locator(".live-responses-table tbody .response-col_description")
                             .first().textContent();
    return {status: response.status(), shown};
  }

  await page.fill("#user-name", "admin");
  await page.fill("#password", password);
  await page.click("#sign-in");
  await page.waitForFunction(
      () => document.getElementById("session-state").textContent.startsWith("Signed in"));

  const signedIn = await readTime();
  expect(signedIn.status === 200, "/7000 signed in answered " + signedIn.status);
  expect(signedIn.shown.includes("dateYear"), "/7000 answer not shown: " + signedIn.shown);

  await page.click("#sign-out");
  await page.waitForFunction(
      () => document.getElementById("session-state").textContent.startsWith("Not signed in"));
  const signedOut = await readTime();
  expect(signedOut.status === 401, "/7000 after sign-out answered " + signedOut.status);
} finally {
  await browser.close();
}

if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log("API page: " + documented.length + " operations listed, sign-in, /7000, sign-out");
