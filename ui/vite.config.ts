import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

import { catalogFileProblems } from "./catalog_checks";

// A translation missing from a catalog, naming other placeholders than its source or kept for a
// text that is no source text, and a catalog file out of its layout, fail the build: the
// interface never falls back to another language's text.
function translationCatalogs(): Plugin {
  return {
    name: "zenvar-translation-catalogs",
    buildStart() {
      const problems = catalogFileProblems();
      if (problems.length > 0) this.error(`The translation catalogs are broken:\n${problems.join("\n")}`);
    },
  };
}

// The development policy: the page comes from this server (scripts/ui-dev), whose module
// updates arrive over its websocket; everything else is as strict as the shipped policy.
const developmentPolicy = [
  "default-src 'self'",
  "script-src 'self' 'unsafe-inline'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "connect-src http://127.0.0.1:1420 ws://127.0.0.1:1420",
  "media-src 'self' blob:",
  "object-src 'none'",
  "base-uri 'self'",
].join("; ");

export default defineConfig({
  plugins: [translationCatalogs()],
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  // The catalogs become `JSON.parse` of one string: quicker to transform and to load than an
  // object literal of a thousand entries.
  json: { namedExports: false, stringify: true },
  build: {
    // The built folder becomes the executable's asset set (tools/embed_assets); the launcher
    // compresses it itself.
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    target: "es2022",
  },
  server: {
    host: "127.0.0.1",
    port: 1420,
    strictPort: true,
    headers: { "Content-Security-Policy": developmentPolicy },
  },
  test: {
    environment: "node",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    setupFiles: ["src/test_setup.ts"],
    // The suite runs beside the window tests, which can starve its workers for seconds; no test
    // here is about time, so the limits only catch a test that hangs.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
