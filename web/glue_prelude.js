//# allFunctionsCalledOnLoad
// What comes before the module's glue in tastopisarz.js (--extern-pre-js). The comment above
// asks the browser to compile the glue's functions as the script streams in, off the page's
// thread, rather than each at its first call: nearly all of them run before the first frame.
//
// The program's waits on the page (its EM_ASYNC_JS imports: a key or a timer, the browser's
// storage) give the browser its turn through WebAssembly's own suspension of the running
// module (JSPI): page.js wraps these imports in WebAssembly.Suspending and the program's main
// in WebAssembly.promising, so that the module's code is not rewritten for its waits. An
// async import only hands its promise back.
var Asyncify = { handleAsync: startAsync => startAsync() };
