# The browser build: tests under node and in the browser (web/README.md).
