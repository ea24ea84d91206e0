// Prints each record of a WARC file as a line of JSON, as an independent
// reader (warcio) reads it: its type, its fields that tie records together,
// and its content (for a response, its HTTP status, headers and body).
import fs from "node:fs";
import { WARCParser } from "warcio";

const parser = new WARCParser(fs.createReadStream(process.argv[2]));
for await (const record of parser) {
  const fields = record.warcHeaders.headers;
  const line = {
    type: record.warcType,
    id: fields.get("WARC-Record-ID"),
    uri: fields.get("WARC-Target-URI") ?? null,
    refersTo: fields.get("WARC-Refers-To") ?? null,
    profile: fields.get("WARC-Profile") ?? null,
    contentType: fields.get("Content-Type"),
  };
  if (record.warcType === "response") {
    line.status = record.httpHeaders.statusCode;
    line.httpContentType = record.httpHeaders.headers.get("Content-Type");
    line.body = await record.contentText();
  } else {
    line.content = await record.contentText();
  }
  console.log(JSON.stringify(line));
}
