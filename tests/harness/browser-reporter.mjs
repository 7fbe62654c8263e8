// Node's TAP reporter with each case named by the browser it ran in
// (GOBBLEDOT_BROWSER, as tests/harness/page.js launches it): the web cases
// run once in each browser (tests/web/run), under the same names.
import { tap } from 'node:test/reporters';

const browser = process.env.GOBBLEDOT_BROWSER || 'chromium';

async function* named(source) {
  for await (const event of source) {
    if (event.data && typeof event.data.name === 'string' && event.type.startsWith('test:') &&
        event.type !== 'test:diagnostic')
      event.data.name = `${browser}: ${event.data.name}`;
    yield event;
  }
}

export default async function* reporter(source) {
  yield* tap(named(source));
}
