// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The remote control driven by aria2's own client library from the npm
// registry (the "aria2" package, installed by scripts/install-npm-deps.sh
// into npm/): over a WebSocket, as a front end drives aria2. Arguments:
// the port, the secret, the URL of a file to fetch whole, and one whose
// response the test server holds at its middle. Exits 0 when every step
// did what aria2 does; otherwise says which did not, on stderr.
"use strict";

const path = require("path");
const Aria2 = require(path.join(__dirname, "npm", "node_modules", "aria2"));

const [port, secret, fileUrl, heldUrl] = process.argv.slice(2);

function check(condition, what) {
  if (!condition) throw new Error(what);
}

function waitFor(client, event, gid) {
  return new Promise((resolve) => {
    const listener = (params) => {
      if (params && params[0] && params[0].gid === gid) {
        client.off(event, listener);
        resolve();
      }
    };
    client.on(event, listener);
  });
}

async function statusOf(client, gid) {
  return (await client.call("tellStatus", gid, ["status"])).status;
}

async function until(what, predicate) {
  for (let i = 0; i < 1000; ++i) {
    if (await predicate()) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error("never: " + what);
}

async function main() {
  // A wrong secret is refused, as aria2 refuses it.
  const stranger = new Aria2({ host: "127.0.0.1", port: Number(port), secret: "wrong" });
  let refused = false;
  try {
    await stranger.call("getVersion");
  } catch (error) {
    refused = /Unauthorized/.test(String(error.message));
  }
  check(refused, "a wrong secret was not refused");

  const client = new Aria2({ host: "127.0.0.1", port: Number(port), secret });
  await client.open();
  const version = await client.call("getVersion");
  check(typeof version.version === "string", "getVersion has no version");
  const methods = await client.listMethods();
  check(methods.includes("addUri") && methods.includes("tellStatus"), "listMethods");

  // A file, to the end: the completion notification, then its status.
  const gid = await client.call("addUri", [fileUrl], { out: "from-npm.bin" });
  check(/^[0-9a-f]{16}$/.test(gid), "addUri gave " + gid);
  const complete = waitFor(client, "onDownloadComplete", gid);
  await complete;
  const status = await client.call("tellStatus", gid);
  check(status.status === "complete", "status " + status.status);
  check(status.completedLength === status.totalLength, "not all of it");
  console.log(status.files[0].path);

  // One held at its middle: pause, unpause, remove.
  const held = await client.call("addUri", [heldUrl]);
  await until("active", async () => (await statusOf(client, held)) === "active");
  const paused = waitFor(client, "onDownloadPause", held);
  check((await client.call("pause", held)) === held, "pause");
  await paused;
  check((await statusOf(client, held)) === "paused", "not paused");
  check((await client.call("unpause", held)) === held, "unpause");
  await until("active again", async () => (await statusOf(client, held)) === "active");
  const stopped = waitFor(client, "onDownloadStop", held);
  check((await client.call("remove", held)) === held, "remove");
  await stopped;
  check((await statusOf(client, held)) === "removed", "not removed");
  const stat = await client.call("getGlobalStat");
  check(stat.numActive === "0", "still active: " + stat.numActive);

  await client.close();
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error("aria2client.js: " + error.message);
    process.exit(1);
  }
);
