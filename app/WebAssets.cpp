// The front end's style sheet, script and icon. The script checks an item when the focus
// leaves it (POST /check: the server runs the report's own check and answers which item to
// show the refusal next to), and on a run's page follows its progress until it ends: the
// statements executed of those the run announced, then the rows printed.
#include "app/WebAssets.h"

namespace nrw::app {

const std::string_view kWebStyleSheet = R"css(
body { font-family: "DejaVu Sans", sans-serif; margin: 0; color: #1d2733; background: #f4f6f8; }
header { background: #24455f; color: #fff; padding: 0.6rem 1.2rem; }
header { display: flex; align-items: center; justify-content: space-between; gap: 1rem; }
header h1 { font-size: 1.3rem; margin: 0; font-weight: 600; }
nav.user { display: flex; align-items: center; gap: 0.8rem; font-size: 0.95rem; }
nav.user a { color: #fff; }
nav.user form { margin: 0; }
nav.user button { background: transparent; border-color: #fff; padding: 0.15rem 0.7rem; }
form#sign-in { background: #fff; border: 1px solid #d3dae1; border-radius: 4px;
  padding: 0.8rem 1rem 1rem; max-width: 30rem; margin: 2rem auto; }
form#sign-in h2 { font-size: 1.1rem; margin: 0 0 0.8rem; font-weight: 600; }
form#sign-in .field { grid-template-columns: 9rem auto; margin: 0.4rem 0; }
form#sign-in .actions { margin-left: 9.5rem; }
.field .companies { grid-column: 2; font-size: 0.9rem; color: #3b4b5a; }
.field .companies .company { background: #e8eef3; border-radius: 3px; padding: 0 0.35rem;
  margin-right: 0.2rem; white-space: nowrap; }
table#audit { border-collapse: collapse; background: #fff; font-size: 0.9rem; }
table#audit th, table#audit td { border: 1px solid #d3dae1; padding: 0.2rem 0.5rem;
  text-align: left; vertical-align: top; }
table#audit td.details { font-family: "DejaVu Sans Mono", monospace; font-size: 0.8rem;
  max-width: 60rem; word-break: break-word; }
main { padding: 1rem 1.2rem; }
form#report-form { background: #fff; border: 1px solid #d3dae1; border-radius: 4px;
  padding: 0.8rem 1rem; max-width: 46rem; }
.row { display: flex; flex-wrap: wrap; gap: 0.3rem 1.2rem; margin: 0.25rem 0; }
.field { display: grid; grid-template-columns: 12rem auto; align-items: center;
  column-gap: 0.5rem; }
.field label { text-align: right; }
.field input, .field select { justify-self: start; }
.field .message { grid-column: 2; color: #a1261b; font-size: 0.9rem; }
.field .message:empty { display: none; }
.field.refused input, .field.refused select { border-color: #a1261b; background: #fff4f2; }
input, select, button { font: inherit; }
input[type=text], select { padding: 0.15rem 0.3rem; border: 1px solid #9aa7b3; border-radius: 3px; }
button { padding: 0.3rem 1rem; border: 1px solid #24455f; border-radius: 3px;
  background: #24455f; color: #fff; cursor: pointer; }
button#cancel { background: #a1261b; border-color: #a1261b; }
.actions { margin: 0.8rem 0 0.4rem 12.5rem; }
fieldset.presets { margin-top: 0.8rem; border: 1px solid #d3dae1; }
form.presets { margin-bottom: 0.8rem; max-width: 46rem; }
nav.downloads a.new-run { margin-left: 2rem; }
.notice { background: #fff4d6; border: 1px solid #e0c26a; padding: 0.4rem 0.8rem;
  max-width: 46rem; }
progress { width: 30rem; height: 1rem; }
nav.downloads { margin-bottom: 0.8rem; }
nav.downloads a { margin-left: 0.6rem; }
#report-frame { width: 100%; height: calc(100vh - 9rem); min-height: 20rem;
  border: 1px solid #d3dae1; background: #fff; }
@media print { header, nav, .new-run, .notice { display: none; } #report { border: none; } }
)css";

// A refusal can appear beside another item than the one left, so data-origin keeps the item whose
// check produced it, and only a later answer for that item empties it. The form's values are
// captured at focusout while the requests are chained, so answers apply in the order the items
// were left; the empty catch keeps the chain going after a failed request. Without a total,
// progress divides by the larger of announced and statements: 12 executed of 10 announced gives
// 100, not 120. Polls come 250 ms apart, 1000 ms from the twentieth on, and 2000 ms after a
// failure.
const std::string_view kWebScript = R"js(
"use strict";
(function () {
  function showMessage(form, answer) {
    form.querySelectorAll(".message").forEach(function (span) {
      if (span.dataset.origin === answer.left) {
        span.textContent = "";
        span.dataset.origin = "";
        span.parentElement.classList.remove("refused");
      }
    });
    if (!answer.message) return;
    var span = document.getElementById("m-" + answer.item);
    if (!span) return;
    span.textContent = answer.message;
    span.dataset.origin = answer.left;
    span.parentElement.classList.add("refused");
  }

  function checkOnLeave(form) {
    var pending = Promise.resolve();
    form.addEventListener("focusout", function (event) {
      var item = event.target.dataset ? event.target.dataset.item : null;
      if (!item) return;
      var body = new URLSearchParams(new FormData(form));
      body.delete("_preset");
      body.set("_item", item);
      pending = pending.then(function () {
        return fetch("/check", { method: "POST", body: body, credentials: "same-origin",
                                 headers: { "Accept": "application/json" } })
          .then(function (response) { return response.ok ? response.json() : null; })
          .then(function (answer) { if (answer) showMessage(form, answer); })
          .catch(function () {});
      });
    });
  }

  function followRun(section) {
    var id = section.dataset.run;
    var bar = document.getElementById("progress");
    var text = document.getElementById("progress-text");
    var polls = 0;
    function poll() {
      polls += 1;
      fetch("/runs/" + id + "/progress", { credentials: "same-origin",
                                           headers: { "Accept": "application/json" } })
        .then(function (response) { return response.json(); })
        .then(function (progress) {
          if (progress.state !== "running") { window.location.reload(); return; }
          if (progress.total > 0) {
            bar.value = Math.floor(100 * progress.position / progress.total);
          } else if (progress.announced > 0) {
            bar.value = Math.floor(100 * progress.statements /
                                   Math.max(progress.announced, progress.statements));
          }
          text.textContent = progress.text;
          window.setTimeout(poll, polls < 20 ? 250 : 1000);
        })
        .catch(function () { window.setTimeout(poll, 2000); });
    }
    window.setTimeout(poll, 250);
  }

  document.addEventListener("DOMContentLoaded", function () {
    var form = document.getElementById("report-form");
    if (form) checkOnLeave(form);
    var section = document.getElementById("run");
    if (section && section.dataset.state === "running") followRun(section);
  });
})();
)js";

// The xmlns attribute is required because the icon is served as a document of its own, not
// embedded in HTML. With a viewBox and no width or height, it scales to whatever size the browser
// wants. The three bars share a baseline at y = 26 (17 + 9, 11 + 15, 6 + 20), so a change of
// height needs the opposite change of y. They start 7.5 apart and leave 6 units free on the left
// and on the right (32 - 21 - 5). The background repeats the header colour of the style sheet, so
// the two should change together.
const std::string_view kWebIcon = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect width="32" height="32" rx="5" fill="#24455f"/>
<rect x="6" y="17" width="5" height="9" fill="#fff"/>
<rect x="13.5" y="11" width="5" height="15" fill="#fff"/>
<rect x="21" y="6" width="5" height="20" fill="#9fd0f0"/>
</svg>
)svg";

}  // namespace nrw::app
