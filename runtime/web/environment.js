// Joined before the generated script of everything the core is linked into
// for WebAssembly. The C library there knows no locales, so the core reads
// numbers by the language its environment names (rt::NumberLocale): under
// node the process's own LC_ALL, LC_NUMERIC and LANG, as a native program
// has them; in a page its language (<html lang="ru">), else the browser's,
// which Emscripten puts in LANG by itself.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  if (typeof ENV != 'object')
    return; // nothing linked reads the environment
  if (typeof process == 'object' && process.env && process.versions && process.versions.node) {
    for (var name of ['LC_ALL', 'LC_NUMERIC', 'LANG'])
      ENV[name] = process.env[name]; // undefined: unset, as in the process
  } else if (typeof document == 'object' && document.documentElement && document.documentElement.lang) {
    ENV['LANG'] = document.documentElement.lang.replace('-', '_') + '.UTF-8';
  }
});
